// What other folders use of the drawing layer: the wrapper classes, the shared instances, the
// encoder lookup and the layer's start-up and status.
#pragma once

#include "annotation/gdip/gdip_codecs.h"
#include "annotation/gdip/gdip_globals.h"
#include "annotation/gdip/gdip_objects.h"
#include "annotation/gdip/gdip_runtime.h"
