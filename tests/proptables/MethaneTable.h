// The property table most of the table tests read: methane on Peng-Robinson.
#pragma once
#include "streams/PropertyViewer.h"
#include "support/HostVariables.h"

// Methane at 20 C (the host gives kelvin), pressure 100 to 300 kPa in 3
// steps as X, the density as a property (variable 5). False when the table
// refuses the property.
inline bool MethaneTable(PropViewerTable& t) {
    using testsupport::Specify;
    Specify(t, ":Enum.300", 2);
    Specify(t, ":ExtraData.302", 3);
    Specify(t, ":ExtraData.300", 100.0);
    Specify(t, ":ExtraData.301", 300.0);
    Specify(t, ":ExtraData.310.1.0", 293.15);
    Specify(t, ":Selection.300", FenwixEnums::Density);
    return t.Message(Text("AddProperty Density"));
}
