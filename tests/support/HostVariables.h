// The host's reads and writes of an object's variables, and its requests
// for a named plot, as the tests make them.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "nexum/Messages.h"
#include "nexum/Variables.h"
#include "nexum/Viewable.h"

namespace testsupport {

inline double Value(Viewable& v, const char* path) {
    return v.Value(VarDescription(Text(path)));
}
inline void Specify(Viewable& v, const char* path, double x) {
    v.Specify(VarDescription(Text(path)), x);
}
inline Text TextOf(Viewable& v, const char* path) {
    return v.TextValue(VarDescription(Text(path)));
}
// The size of each dimension of the variable.
inline std::vector<int> Dims(Viewable& v, const char* path) {
    DimInfo d;
    v.Dimensions(VarDescription(Text(path)), d);
    std::vector<int> out;
    for (int k = 0; k < d.Count(); ++k) out.push_back(d.Size(k));
    return out;
}
// The number of entries of the variable's first dimension, 0 when it has none.
inline int Length(Viewable& v, const char* path) {
    DimInfo d;
    v.Dimensions(VarDescription(Text(path)), d);
    return d.Size(0);
}
// The values of the choices the object offers for the variable.
inline std::vector<int> Choices(Viewable& v, const char* path) {
    VariableNameInfo info(VarDescription(Text(path)), v.TypeInfo());
    std::vector<int> out;
    VarEnumInfo* list = v.GetEnumInfo(info);
    for (int i = 0; list && i < list->Length(); ++i) out.push_back(list->Entry(i)->value);
    return out;
}
// The plot of that name as the host asks for it.
inline Viewable* AskPlot(Viewable& v, const char* name) {
    MessageInfo info;
    info.kind = 6;
    info.text = Text(name);
    EXPECT_TRUE(v.GenMessage(info));
    return info.object;
}

}  // namespace testsupport
