/*
 * Keeps the component modal from its construction until its destruction.
 */
#include "ui/dialogs/ModalStandIn.h"

ModalStandIn::ModalStandIn()
{
    setInterceptsMouseClicks (false, false);
    enterModalState (false);
}

ModalStandIn::~ModalStandIn()
{
    exitModalState (0);
}
