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

# Alternatives of a property method: (PropertyName, [(display name, class name)]). An
# option's display name is its class name, as old cases name the choice they convert to.
STDFUG_CLASSES = ["DromiIdeal", "COCVPoyntingStdFug Class", "DromiPoyntingPhi", "DromiPhi",
                  "COCVIdealAssociationStdFug Class"]
# Standard states of packages.txt and the class a model file chooses for each.
STDFUG_OF = {"ideal": "DromiIdeal", "poy": "COCVPoyntingStdFug Class", "poyphi": "DromiPoyntingPhi",
             "phi": "DromiPhi", "dim": "COCVIdealAssociationStdFug Class"}
# Liquid volumes of packages.txt: (volume class, density class).
VOLUME_OF = {
    "rackettsd": ("RackettLiquidVolume", "RackettLiquidDensity"),
    "costald": ("COCVCOSTALDVolume Class", "COCVCOSTALDDensity Class"),
    "rackett": ("COCVRACKETTVolume Class", "COCVRACKETTDensity Class"),
    "pr": ("PR_LiqVol", "PR_LiqDen"),
    "peneloux": ("Pnlx_PR_LiqVol", "Pnlx_PR_LiqDen"),
}


def volume_methods(display, volume, density, alternatives):
    """MolarVolume and MolarDensity of a liquid with their alternatives (keys of VOLUME_OF)."""
    return [("MolarVolume", display + " volume", volume, [VOLUME_OF[a][0] for a in alternatives]),
            ("MolarDensity", display + " density", density, [VOLUME_OF[a][1] for a in alternatives])]


def eos_methods(family):
    """The liquid root of a cubic family, or COSTALD, Rackett or (Peng-Robinson) Peneloux."""
    alternatives = ["costald", "rackett"] + (["peneloux"] if family == "PR" else [])
    return volume_methods(family, family + "_LiqVol", family + "_LiqDen", alternatives)


def activity_methods(stdstate_class, cavett=False):
    """Standard-state fugacity, the Rackett volume (each component's Z_RA from its
    saturated liquid density) and, for UNIFAC, the Cavett enthalpy."""
    methods = [("LnStdFugacity", "Standard-state fugacity", stdstate_class, STDFUG_CLASSES)]
    methods += volume_methods("Rackett", "RackettLiquidVolume", "RackettLiquidDensity",
                              ["costald", "rackett", "pr"])
    if cavett:
        methods += [("Gibbs", "Cavett Gibbs energy", "CavettGibbs", ["CavettGibbs Class"]),
                    ("Enthalpy", "Cavett enthalpy", "CavettEnthalpy",
                     ["COCVCavettEnthalpy Class", "LiqEnthalpyFromLiqCp"])]
    return methods


# (file stem, phase, model name, TYPE, package key, description, methods)
MODELS = [
    # Liquid models: one per liquid class of the catalogue, named as old cases are converted.
    ("liquid_pr", "Liquid", "Peng-Robinson", "EOS", "preos", "Peng-Robinson liquid root", eos_methods("PR")),
    ("liquid_srk", "Liquid", "SRK", "EOS", "srk", "Soave-Redlich-Kwong liquid root", eos_methods("SRK")),
    ("liquid_rk", "Liquid", "Redlich-Kwong", "EOS", "rk", "Redlich-Kwong liquid root", eos_methods("RK")),
    ("liquid_zj", "Liquid", "Zudkevitch-Joffe", "EOS", "zj", "Zudkevitch-Joffe liquid root", eos_methods("ZJ")),
    ("liquid_prsv", "Liquid", "PRSV", "EOS", "prsv", "Peng-Robinson-Stryjek-Vera liquid root", eos_methods("PRSV")),
    ("liquid_kd", "Liquid", "KD", "EOS", "kd", "Kabadi-Danner liquid root", eos_methods("KD")),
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
    ("liquid_unifac", "Liquid", "UNIFAC", "Activity", "univle",
     "UNIFAC vapour-liquid activity coefficients with Cavett enthalpy", activity_methods("DromiIdeal", cavett=True)),
    ("liquid_unifac_lle", "Liquid", "UNIFAC LLE", "Activity", "unille",
     "UNIFAC liquid-liquid activity coefficients (Magnussen parameters, for liquid-liquid splits; "
     "not for vapour-liquid equilibria) with Cavett enthalpy", activity_methods("DromiIdeal", cavett=True)),
    ("liquid_nrtl_hmix", "Liquid", "NRTL Heat of Mixing", "Activity", "nrtlhmix",
     "NRTL activity coefficients with the Redlich-Kister heat of mixing", activity_methods("DromiIdeal")),
    ("liquid_uniquac_hmix", "Liquid", "UNIQUAC Heat of Mixing", "Activity", "uqhmix",
     "UNIQUAC activity coefficients with the Redlich-Kister heat of mixing", activity_methods("DromiIdeal")),
    ("liquid_wilson_hmix", "Liquid", "Wilson Heat of Mixing", "Activity", "wilhmix",
     "Wilson activity coefficients with the Redlich-Kister heat of mixing", activity_methods("DromiIdeal")),
    ("liquid_regular", "Liquid", "Regular Solution", "ChaoSeader", "cs", "Regular solution with Chao-Seader fugacities",
     []),
    ("liquid_graysonstreed", "Liquid", "Grayson-Streed", "ChaoSeader", "gs",
     "Regular solution with Grayson-Streed fugacities", []),
    ("liquid_ideal", "Liquid", "Ideal Solution", "Activity", "ideal", "Ideal solution",
     activity_methods("DromiIdeal")),
    ("liquid_steam", "Liquid", "Steam", "VaporPressure", "steam", "IFC-67 water", []),
    # Vapour models: one per vapour class of the catalogue, named as old cases are converted.
    ("vapour_pr", "Vapour", "Peng-Robinson", "EOS", "preos", "Peng-Robinson vapour root", []),
    ("vapour_srk", "Vapour", "SRK", "EOS", "srk", "Soave-Redlich-Kwong vapour root", []),
    ("vapour_rk", "Vapour", "Redlich-Kwong", "EOS", "rk", "Redlich-Kwong vapour root", []),
    ("vapour_zj", "Vapour", "Zudkevitch-Joffe", "EOS", "zj", "Zudkevitch-Joffe vapour root", []),
    ("vapour_prsv", "Vapour", "PRSV", "EOS", "prsv", "Peng-Robinson-Stryjek-Vera vapour root", []),
    ("vapour_kd", "Vapour", "KD", "EOS", "kd", "Kabadi-Danner vapour root", []),
    ("vapour_virial", "Vapour", "Virial", "Other", "nrtlvir1",
     "Virial equation (Hayden-O'Connell second virial coefficients)", []),
    ("vapour_idealgas", "Vapor", "Ideal Gas", "Other", "nrtl", "Ideal gas", []),
    ("vapour_steam", "Vapour", "Steam", "VaporPressure", "steam", "IFC-67 steam", []),
]

# The models and options that build each package of the catalogue through the model
# files: the vapour model of each vapour class of packages.txt, the liquid model of each
# liquid class (a Grayson-Streed standard state and the heat-of-mixing enthalpy name
# models of their own), and the options a key's standard state, volume and enthalpy need.
VAPOUR_MODEL = {"IG": "Ideal Gas", "VIR": "Virial", "PR": "Peng-Robinson", "SRK": "SRK", "RK": "Redlich-Kwong",
                "ZJ": "Zudkevitch-Joffe", "PRSV": "PRSV", "KD": "KD", "STEAM": "Steam"}
LIQUID_MODEL = {"PR": "Peng-Robinson", "SRK": "SRK", "RK": "Redlich-Kwong", "ZJ": "Zudkevitch-Joffe",
                "PRSV": "PRSV", "KD": "KD", "NRTL": "NRTL", "GNRTL": "GNRTL", "CN": "CN", "MARG": "Margules",
                "VANL": "van Laar", "WIL": "Wilson", "UQ": "UNIQUAC", "UNIFV": "UNIFAC", "UNIFL": "UNIFAC LLE",
                "REG": "Regular Solution", "IDEAL": "Ideal Solution", "STEAM": "Steam"}
HMIX_MODEL = {"NRTL": "NRTL Heat of Mixing", "UQ": "UNIQUAC Heat of Mixing", "WIL": "Wilson Heat of Mixing"}
PACKAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "catalog", "packages.txt")
KEY_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "fluidpackage", "data",
                         "catalogue_models.txt")


def default_choice(model, prop):
    """The class a model file gives a property method, or None."""
    for m in MODELS:
        if m[2] == model and m[1] == "Liquid":
            for p, _, cls, _ in m[6]:
                if p == prop:
                    return cls
    return None


def key_models(fields):
    """(vapour model, liquid model, [(property, class)]) of one packages.txt line."""
    key, liquid, vapour, std, volume, enthalpy = fields[:6]
    vapour = liquid if vapour == "=" else vapour
    lmodel = LIQUID_MODEL[liquid]
    if liquid == "REG" and std == "gs":
        lmodel = "Grayson-Streed"
    if enthalpy == "cphmix":
        lmodel = HMIX_MODEL[liquid]
    options = []

    def choose(prop, cls):
        if default_choice(lmodel, prop) not in (None, cls) and cls is not None:
            options.append((prop, cls))
    if std in STDFUG_OF:
        choose("LnStdFugacity", STDFUG_OF[std])
    if volume in VOLUME_OF:
        choose("MolarVolume", VOLUME_OF[volume][0])
        choose("MolarDensity", VOLUME_OF[volume][1])
    if enthalpy == "cp" and default_choice(lmodel, "Enthalpy") == "CavettEnthalpy":
        options.append(("Enthalpy", "LiqEnthalpyFromLiqCp"))
    return VAPOUR_MODEL[vapour], lmodel, options


def key_table(with_names=False):
    """The models and options of each visible catalogue package: key|vapour|liquid|options,
    or with_names key|name|vapour|liquid|options (the table the set-up reads)."""
    if with_names:
        lines = ["# Generated by %s from tools/catalog/packages.txt: each package of the" % CONVERTER,
                 "# catalogue as the model files build it, so that a package's key or name can",
                 "# be given as a phase model. key|name|vapour|liquid|options (property=class,",
                 "# ';' between)."]
    else:
        lines = ["# Generated by %s from tools/catalog/packages.txt: the vapour model, the liquid" % CONVERTER,
                 "# model and the liquid options (property=class, ';' between) that build each",
                 "# package of the catalogue through the model files. key|vapour|liquid|options"]
    with open(PACKAGES, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = [x.strip() for x in line.split("|")]
            if fields[6].startswith(".") or fields[1] == "EST":
                continue
            vapour, liquid, options = key_models(fields)
            row = [fields[0]] + ([fields[6]] if with_names else []) + [vapour, liquid]
            lines.append("|".join(row + [";".join("%s=%s" % o for o in options)]))
    return "\n".join(lines) + "\n"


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
            lines.append('      <Option ClassDisplayName="%s" ClassName="%s"/>' % (esc(o), esc(o)))
        lines.append("    </PropertyMethod>")
    lines += ["  </PropertyModel>", "</PropertyModels>", ""]
    return "\n".join(lines)


def main():
    os.makedirs(OUT, exist_ok=True)
    os.makedirs(os.path.dirname(KEY_TABLE), exist_ok=True)
    with open(KEY_TABLE, "w", newline="\n") as f:
        f.write(key_table())
    with open(os.path.join(OUT, "catalogue_packages.txt"), "w", newline="\n") as f:
        f.write(key_table(with_names=True))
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
