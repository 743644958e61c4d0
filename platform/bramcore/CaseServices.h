// Case services of the streams and property views: the case's stream
// manager and data-base browser manager, and a viewable message to an
// object's views.
#pragma once
#include "nexum/Text.h"

class Document;
class Viewable;

// The case's stream manager (registered as "StreamManager"), null when the
// case has none.
Viewable* CaseStreamManager(Document* doc);
// The case's manager of the experimental data-base browser (registered as
// "RUZViewManager"), null when the case has none.
Viewable* CaseRUZViewManager(Document* doc);
// Sends a view message ("killViews", ...) to the object's views; the views
// are the host's, so the object itself is told and the host logs it. False
// for a null object.
bool SendViewableMessage(Viewable* obj, const Text& message, int flag);
