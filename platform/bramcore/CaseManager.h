// The managers of a case: objects the case knows by name ("FluidPackageManager",
// "StreamManager", "FeatureManager", ...). A manager is built through the
// builder registered under its name and is owned by the case.
#pragma once
#include "nexum/Text.h"

class Document;
class Viewable;
class ExpMgrView;

// The case's manager of that name; null when the case (or the manager) is missing.
Viewable* CaseManager(Document* doc, const Text& name);
// Registers obj as the case's manager of that name; the case owns it.
void CaseAddManager(Document* doc, Viewable* obj, const Text& name);
// The manager of that builder name, built when the case has none. Null, with
// "BuilderNotRegistered" logged, when no builder has that name.
Viewable* CaseBuildManager(Document* doc, const Text& builder);
// The case's feature manager, built when missing.
ExpMgrView* CaseFeatureManager(Document* doc);
// The case's fluid package manager (registered as "FluidPackageManager"),
// null when the case has none.
Viewable* CaseFluidPackageManager(Document* doc);
