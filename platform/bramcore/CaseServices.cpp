#include "bramcore/CaseServices.h"

#include "bramcore/CaseManager.h"
#include "nexum/Viewable.h"

Viewable* CaseStreamManager(Document* doc) {
    return CaseManager(doc, "StreamManager");
}

Viewable* CaseRUZViewManager(Document* doc) {
    return CaseManager(doc, "RUZViewManager");
}

bool SendViewableMessage(Viewable* obj, const Text& message, int) {
    return obj ? obj->Message(message) : false;
}
