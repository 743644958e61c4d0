// Shared fixture of the COM package set-up tests: the package fixture and
// helpers for model files in a test directory.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HostTest.h"
#include "calvex/StandInCompound.h"
#include "databases/ComponentDBManager.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"
#include "nexum/Config.h"
#include "oswin/Paths.h"
#include "support/FileBytes.h"
#include "support/PackageCase.h"

class ComSetupCase : public PackageCase {
protected:
    std::unique_ptr<COMFPackSetup> NewSetup() {
        return std::make_unique<COMFPackSetup>(nullptr, COMFPackSetupObject);
    }

    // The shipped models directory of the test's "Executable".
    std::string ModelsDir() const { return host.ExeDir() + "calvex/models"; }

    // A new directory of model files under the working directory.
    std::string MakeDir(const std::string& name) {
        const std::string dir = host.WorkDir() + name;
        std::string cmd = "mkdir -p '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return dir;
    }
    static std::string ModelFile(const std::string& phase, const std::string& name,
                                 const std::string& package, const std::string& methods = "") {
        return "<PropertyModels><Phase Name=\"" + phase + "\"/><PropertyModel Name=\"" + name +
               "\" TYPE=\"EOS\" DESCRIPTION=\"d\" Package=\"" + package + "\">" + methods +
               "</PropertyModel></PropertyModels>";
    }
};
