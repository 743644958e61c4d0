#!/usr/bin/env python3
"""Writes the property framework's model files data/exe/calvex/models/*.xml.

One file per model and phase: the phase, the model with the catalogue package
(prp.db key) that answers it, and its property methods, each with the
alternatives a user may choose. A method's CLASSNAME is the library class the
package already uses; an option's ClassName is the framework's class name,
shown as its own display name (the names old cases are converted to).
Also writes the flash model file "quarnflash.xml" and a sample package file.
The output names this script and carries no timestamp.

Run from anywhere: python3 tools/models/make_models.py
"""

import os

CONVERTER = "tools/models/make_models.py"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "exe", "calvex", "models")

COSTALD = [("MolarVolume", "COCVCOSTALDVolume Class"), ("MolarDensity", "COCVCOSTALDDensity Class")]
RACKETT = [("MolarVolume", "COCVRACKETTVolume Class"), ("MolarDensity", "COCVRACKETTDensity Class")]
STDFUG = ["COCVPoyntingStdFug Class", "COCVIdealAssociationStdFug Class"]


def volume_methods(family):
    """Liquid volume and density of a cubic family's liquid root, or COSTALD or Rackett."""
    return [("MolarVolume", family + " volume", family + "_LiqVol",
             ["COCVCOSTALDVolume Class", "COCVRACKETTVolume Class"]),
            ("MolarDensity", family + " density", family + "_LiqDen",
             ["COCVCOSTALDDensity Class", "COCVRACKETTDensity Class"])]


def activity_methods(stdstate_class, cavett=False):
    methods = [("LnStdFugacity", "Standard-state fugacity", stdstate_class,
                [c for c in STDFUG])] + volume_methods("PR")
    if cavett:
        methods += [("Gibbs", "Cavett Gibbs energy", "CavettGibbs", ["CavettGibbs Class"]),
                    ("Enthalpy", "Cavett enthalpy", "CavettEnthalpy", ["COCVCavettEnthalpy Class"])]
    return methods


# (file stem, phase, model name, TYPE, package key, description, methods)
MODELS = [
    # Liquid models: one per liquid class of the catalogue, named as old cases are converted.
    ("liquid_pr", "Liquid", "Peng-Robinson", "EOS", "preos", "Peng-Robinson liquid root", volume_methods("PR")),
    ("liquid_srk", "Liquid", "SRK", "EOS", "srk", "Soave-Redlich-Kwong liquid root", volume_methods("SRK")),
    ("liquid_rk", "Liquid", "Redlich-Kwong", "EOS", "rk", "Redlich-Kwong liquid root", volume_methods("RK")),
    ("liquid_zj", "Liquid", "Zudkevitch-Joffee", "EOS", "zj", "Zudkevitch-Joffe liquid root", volume_methods("ZJ")),
    ("liquid_prsv", "Liquid", "PRSV", "EOS", "prsv", "Peng-Robinson-Stryjek-Vera liquid root", volume_methods("PRSV")),
    ("liquid_kd", "Liquid", "KD", "EOS", "kd", "Kabadi-Danner liquid root", volume_methods("KD")),
    ("liquid_nrtl", "Liquid", "NRTL", "Activity", "nrtl", "NRTL activity coefficients", activity_methods("DromiIdeal")),
    ("liquid_gnrtl", "Liquid", "GNRTL", "Activity", "gnrtlpoy", "Generalised NRTL activity coefficients",
     activity_methods("DromiPoynting")),
    ("liquid_cn", "Liquid", "CN", "Activity", "cnpoy", "Chien-Null activity coefficients", activity_methods("DromiPoynting")),
    ("liquid_margules", "Liquid", "Margules", "Activity", "margpoy", "Margules activity coefficients",
     activity_methods("DromiPoynting")),
    ("liquid_vanlaar", "Liquid", "van Laar", "Activity", "vanpoy", "Van Laar activity coefficients",
     activity_methods("DromiPoynting")),
    ("liquid_wilson", "Liquid", "Wilson", "Activity", "wilpoy", "Wilson activity coefficients",
     activity_methods("DromiPoynting")),
    ("liquid_uniquac", "Liquid", "UNIQUAC", "Activity", "uqpoy", "UNIQUAC activity coefficients",
     activity_methods("DromiPoynting")),
    ("liquid_unifac", "Liquid", "UNIFAC", "Activity", "univle", "UNIFAC activity coefficients with Cavett enthalpy",
     activity_methods("DromiIdeal", cavett=True)),
    ("liquid_regular", "Liquid", "Regular Solution", "ChaoSeader", "cs", "Regular solution with Chao-Seader fugacities",
     []),
    ("liquid_ideal", "Liquid", "Ideal Solution", "Activity", "ideal", "Ideal solution",
     activity_methods("DromiIdeal")),
    ("liquid_steam", "Liquid", "Steam", "VaporPressure", "steam", "IFC-67 water", []),
    # Vapour models: one per vapour class of the catalogue, named as old cases are converted.
    ("vapour_pr", "Vapour", "Peng-Robinson", "EOS", "preos", "Peng-Robinson vapour root", []),
    ("vapour_srk", "Vapour", "SRK", "EOS", "srk", "Soave-Redlich-Kwong vapour root", []),
    ("vapour_zj", "Vapour", "Zudkevitch-Joffee", "EOS", "zj", "Zudkevitch-Joffe vapour root", []),
    ("vapour_prsv", "Vapour", "PRSV", "EOS", "prsv", "Peng-Robinson-Stryjek-Vera vapour root", []),
    ("vapour_kd", "Vapour", "KD", "EOS", "kd", "Kabadi-Danner vapour root", []),
    ("vapour_idealgas", "Vapor", "Ideal Gas", "Other", "nrtl", "Ideal gas", []),
    ("vapour_steam", "Vapour", "Steam", "VaporPressure", "steam", "IFC-67 steam", []),
]


def esc(s):
    return s.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")


def model_file(phase, name, type_, package, description, methods):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Generated by %s. -->" % CONVERTER,
             "<PropertyModels>",
             '  <Phase Name="%s"/>' % phase,
             '  <PropertyModel Name="%s" TYPE="%s" DESCRIPTION="%s" Package="%s">'
             % (esc(name), type_, esc(description), package)]
    for prop, display, cls, options in methods:
        lines.append('    <PropertyMethod PropertyName="%s" ClassDisplayName="%s" CLASSNAME="%s">'
                     % (prop, esc(display), cls))
        for o in options:
            lines.append('      <Option ClassDisplayName="%s" ClassName="%s"/>' % (o, o))
        lines.append("    </PropertyMethod>")
    lines += ["  </PropertyModel>", "</PropertyModels>", ""]
    return "\n".join(lines)


def main():
    os.makedirs(OUT, exist_ok=True)
    for stem, phase, name, type_, package, description, methods in MODELS:
        with open(os.path.join(OUT, stem + ".xml"), "w", newline="\n") as f:
            f.write(model_file(phase, name, type_, package, description, methods))
    with open(os.path.join(OUT, "quarnflash.xml"), "w", newline="\n") as f:
        f.write("\n".join([
            '<?xml version="1.0" encoding="UTF-8"?>',
            "<!-- Generated by %s. -->" % CONVERTER,
            "<PropertyModels>",
            '  <Phase Name="Flash"/>',
            '  <PropertyModel Name="QUARNFlash" TYPE="Flash" DESCRIPTION="Stability test, successive substitution'
            ' and Newton stage, up to three phases" Package=""/>',
            "</PropertyModels>", ""]))
    with open(os.path.join(OUT, "pengrobinson_package.xml"), "w", newline="\n") as f:
        f.write("\n".join([
            '<?xml version="1.0" encoding="UTF-8"?>',
            "<!-- Generated by %s. A package: the model files of its phases and its flash. -->" % CONVERTER,
            "<PropertyPackage>",
            '  <PropertyModel Name="Peng-Robinson package">',
            '    <Include LiquidFile="liquid_pr.xml"/>',
            '    <Include VapourFile="vapour_pr.xml"/>',
            '    <Include FlashFile="quarnflash.xml"/>',
            "  </PropertyModel>",
            "</PropertyPackage>", ""]))


if __name__ == "__main__":
    main()
