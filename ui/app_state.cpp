/*
 * Holds the one shared record, zeroed before any code runs.
 */
#include "ui/app_state.h"

AppState app;
