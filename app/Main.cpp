#include "TarvolinApplication.h"

START_JUCE_APPLICATION (TarvolinApplication)
