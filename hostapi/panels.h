/* Both kinds of panel the host offers. */
#ifndef KESTRANO_HOSTAPI_PANELS_H
#define KESTRANO_HOSTAPI_PANELS_H

#include "hostapi/classic_panels.h"
#include "hostapi/form_panels.h"

#endif
