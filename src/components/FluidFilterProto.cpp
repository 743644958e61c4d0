#include "components/FluidFilterProto.h"

PackFilterInfo::~PackFilterInfo() = default;
