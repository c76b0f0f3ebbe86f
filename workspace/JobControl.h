#pragma once

#include "engine/jobs/Job.h"
