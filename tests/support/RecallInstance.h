// An object made by its type's recall operation, as a case load makes it
// before it reads the object's record.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "nexum/ObjectTypeInfo.h"
#include "nexum/Viewable.h"

namespace testsupport {

template <class T>
std::unique_ptr<T> RecallInstance(const ObjectTypeInfo* type) {
    ObjectInstanceInfo info;
    info.type = type;
    info.objectId = 1;  // as the case file gives it: a stored id
    Viewable* made = const_cast<ObjectTypeInfo*>(type)->CreateInstanceForRecall(info);
    auto out = std::unique_ptr<T>(dynamic_cast<T*>(made));
    EXPECT_NE(out, nullptr);
    return out;
}

}  // namespace testsupport
