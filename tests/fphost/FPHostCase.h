// Shared fixture of the fluid package's host face: the host, a fluid
// package manager and one package of the case, and helpers that address
// variables by type code and number as the host does.
#pragma once
#include <gtest/gtest.h>

#include "../fluidpackage/FluidPackageCase.h"
#include "nexum/Variables.h"

class FPHostCase : public FluidPackageCase {
protected:
    void SetUp() override {
        FluidPackageCase::SetUp();
        m_fp = m_fpm->CreateFluidPackage();
        ASSERT_NE(m_fp, nullptr);
        plat::HostLog().Clear();
    }
    // A variable of a type code: number, then up to three indexes.
    static VarDescription Var(int type, int number, int i = -1, int j = -1, int k = -1) {
        VarDescription vd;
        vd.SetType(type);
        vd.SetOffset(0, number);
        if (i >= 0) vd.SetOffset(1, i);
        if (j >= 0) vd.SetOffset(2, j);
        if (k >= 0) vd.SetOffset(3, k);
        return vd;
    }
    // A variable by name and number.
    static VarDescription Named(const char* name, int number, int i = -1, int j = -1) {
        VarDescription vd;
        vd.name = name;
        vd.SetOffset(0, number);
        if (i >= 0) vd.SetOffset(1, i);
        if (j >= 0) vd.SetOffset(2, j);
        return vd;
    }
    static bool Logged(const char* key) { return plat::HostLog().Has(plat::LogKind::Error, key); }

    FluidPackage* m_fp = nullptr;
};
