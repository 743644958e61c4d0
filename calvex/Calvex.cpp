#include "calvex/Calvex.h"
#include "calvex/StandInCompound.h"
#include "databases/ComponentDBManager.h"
#include "fluidpackage/FluidPackageManager.h"

#include "calvex/CompoundCollection.h"
#include "calvex/FlashManager.h"
#include "calvex/InteractionParameters.h"
#include "calvex/Phase.h"
#include "calvex/PropertyEnumerationRegistry.h"
#include "calvex/PropertyManager.h"
#include "calvex/RealArray.h"
#include "calvex/XMLParser.h"
#include "calvex_api/CalvexGuids.h"
#include "oswin/ComRegistry.h"

namespace calvex {

void RegisterClasses() {
    plat::ComRegistry::Register(CLSID_PropertyEnumerationRegistry, []() -> IUnknown* {
        return static_cast<IPropertyEnumerationRegistry*>(new PropertyEnumerationRegistry);
    });
    plat::ComRegistry::Register(CLSID_CalvexPropertyManager, []() -> IUnknown* {
        return static_cast<ICalvexPropertyManager*>(new PropertyManager);
    });
    plat::ComRegistry::Register(CLSID_CalvexPhase,
                                []() -> IUnknown* { return static_cast<ICalvexPhase*>(new Phase); });
    plat::ComRegistry::Register(CLSID_RealArray,
                                []() -> IUnknown* { return static_cast<IRealArray*>(new RealArray); });
    RegisterCompoundClasses();
    RegisterCollectionClasses();
    RegisterFlashClasses();
    RegisterXMLParserClass();
    RegisterStreamingParserClass();
    RegisterIPManagerClass();
}

}  // namespace calvex
