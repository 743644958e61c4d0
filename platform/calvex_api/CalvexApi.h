// Everything the library knows of the outside COM property framework.
#pragma once
#include "calvex_api/CalvexGuids.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/FlashControl.h"
#include "calvex_api/FlashManager.h"
#include "calvex_api/Phase.h"
#include "calvex_api/PropertyManager.h"
#include "calvex_api/RealArray.h"
