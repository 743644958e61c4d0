// A compound of the databases appended to a COM set-up's collection, made
// and initialised the way the framework makes one.
#pragma once
#include <gtest/gtest.h>

#include "calvex_api/BasicCompound.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "fluidpackage/COMFPackSetup.h"
#include "oswin/Bstr.h"

namespace support {

inline void AppendCompound(COMFPackSetup& setup, long id) {
    IBasicCompound* c = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_BasicCompound, nullptr, 23, IBasicCompound::iid, reinterpret_cast<void**>(&c)),
              S_OK);
    ICompoundInit* init = nullptr;
    ICompoundCollectionEdit* edit = nullptr;
    BSTR path = plat::ToBstr(setup.GetDatabasesPath());
    EXPECT_EQ(c->QueryInterface(ICompoundInit::iid, reinterpret_cast<void**>(&init)), S_OK);
    EXPECT_EQ(init->InitMethod(path, id), 1);
    EXPECT_EQ(setup.GetCOMCompoundCollection()->QueryInterface(ICompoundCollectionEdit::iid,
                                                                reinterpret_cast<void**>(&edit)),
              S_OK);
    EXPECT_EQ(edit->AddLastCompound(c, path), S_OK);
    SysFreeString(path);
    edit->Release();
    init->Release();
    c->Release();
}

}  // namespace support
