#!/usr/bin/env python3
"""Builds the property package catalogue data/exe/prp.db from packages.txt.

Each line of packages.txt names a package by its key, its liquid model, its
vapour model, the standard state of an activity liquid, the liquid volume and
the liquid enthalpy. This converter turns it into a catalogue record (Name,
Description, LiquidClass, VapourClass, Option lines) and the package's
definition: the classes it needs and, for every phase, the class that answers
each major property. The output carries the converter's name and no
timestamp, so a rebuild from the same description gives the same bytes.

Run from anywhere: python3 tools/catalog/make_catalog.py [--out FILE] [--check]
--check rebuilds in memory and fails when the committed catalogue differs.
"""

import argparse
import os
import sys

CONVERTER = "tools/catalog/make_catalog.py"
SOURCE = "tools/catalog/packages.txt"

# The class names the records show for the liquid and vapour models.
LIQUID_CLASS = {
    "PR": "PR", "SRK": "SRK", "RK": "RK", "ZJ": "ZJ", "PRSV": "PRSV", "KD": "KD",
    "NRTL": "NRTL", "GNRTL": "GNRTL", "CN": "CN", "MARG": "Margules", "VANL": "VanLaar",
    "WIL": "Wilson", "UQ": "UNIQUAC", "UNIFV": "UNIFAC", "UNIFL": "UNIFAC LLE",
    "REG": "Regular Solution", "IDEAL": "Ideal Solution", "STEAM": "Steam", "EST": "",
}
VAPOUR_CLASS = {
    "IG": "Ideal Gas", "VIR": "Virial", "PR": "PR", "SRK": "SRK", "RK": "RK", "ZJ": "ZJ",
    "PRSV": "PRSV", "KD": "KD", "STEAM": "Steam", "-": "",
}
CUBIC = ("PR", "SRK", "RK", "ZJ", "PRSV", "KD")

# Activity models: (activity-coefficient class, excess Gibbs, excess enthalpy,
# interaction-parameter set or None).
ACTIVITY = {
    "NRTL": ("NRTLActCoeff", "NRTLGe", "NRTLHe", "nrtl"),
    "GNRTL": ("GenNRTLActCoeff", "GenNRTLGe", "GenNRTLHe", "gnrtl"),
    "CN": ("CNullActCoeff", "CNullGe", "CNullHe", "cn"),
    "MARG": ("MargulesActCoeff", "MargulesGe", "MargulesHe", "marg"),
    "VANL": ("VanLaarActCoeff", "VanLaarGe", "VanLaarHe", "vanl"),
    "WIL": ("WilsonActCoeff", "WilsonGe", "WilsonHe", "wl"),
    "UQ": ("UNIQUACActCoeff", "UNIQUACGe", "UNIQUACHe", "uq"),
    "UNIFV": ("DROMI_UNIFACVle", "DROMI_UNIFACVleGe", "DROMI_UNIFACVleHe", None),
    "UNIFL": ("DROMI_UNIFACLle", "DROMI_UNIFACLleGe", "DROMI_UNIFACLleHe", None),
    "REG": ("RegularSolutionActCoeff", None, None, None),
    "IDEAL": ("IdealActCoeff", "IdealSolutionGe", "IdealSolutionHe", None),
}

STANDARD_STATE = {
    "ideal": "DromiIdeal", "poy": "DromiPoynting", "poyphi": "DromiPoyntingPhi", "phi": "DromiPhi",
    "dim": "DromiIdealAssociation", "cs": "DromiChaoSeader", "gs": "DromiGraysonStreed",
}

# The estimation classes that complete a component's data, in the order the
# completion uses them.
ESTIMATION = [
    "GroupContributionUNIFAC", "DromiAntoineNBP", "DromiBubblePoint", "DromiLiquidDensity",
    "DromiMoleWeight", "DromiTc", "DromiPc", "DromiAcentric", "DromiVapourPressure",
    "DromiCharacteristicVolume", "DromiRadiusOfGyration", "DromiCavett", "DromiThetaAB",
    "DromiIdealGasEnthalpy", "MathiasCopeman3", "PRKappa1", "PRPeneloux", "ChaoSeaderVl",
    "ChaoSeaderAcentricity", "ChaoSeaderSolubilityParameter", "DromiGibbsCalc", "TuvKvalue1",
]

# Transport properties of the corresponding-states and older correlation set.
VAPOUR_TRANSPORT = [("Viscosity", "DROMIVapViscosity"), ("Conductivity", "DROMIVapourThermalK")]
LIQUID_TRANSPORT = [("Viscosity", "DROMILiqViscosity"), ("Conductivity", "DROMILiquidThermalK"),
                    ("SurfaceTension", "DROMISurfaceTension")]
# Properties of the composition alone, in every phase.
COMPOSITION = [("MoleWeight", "MolWeight"), ("MassFrac", "MassFraction"),
               ("StdLiqVolume", "DROMIStandardLiquidVolume")]


def ideal_gas_vapour():
    return COMPOSITION + [
        ("Volume", "IdealGasVolume"), ("Zfactor", "IdealGasZFactor"), ("Density", "IdealGasDensity"),
        ("Enthalpy", "IdealGasH"), ("Entropy", "IdealGasEntropy"), ("Cp", "IdealGasCp"),
        ("Cv", "IdealGasCv"), ("Gibbs", "IdealGasGibbs"), ("Helmholtz", "IdealGasHelmholtz"),
        ("Internal", "IdealGasInternal"), ("LnFugacity", "IdealGasLnFugacity"),
        ("LnFugCoeff", "IdealGasLnFugCoeff"), ("ExcessGibbs", "IdealGasGe"),
        ("SpeedOfSound", "IdealGasSpeedOfSound"), ("JouleThomson", "IdealGasJouleThomson"),
    ] + VAPOUR_TRANSPORT


def virial_vapour():
    return COMPOSITION + [
        ("Volume", "Virial_Volume"), ("Zfactor", "Virial_Zfac"), ("Density", "Virial_VapDen"),
        ("Enthalpy", "Virial_Enthalpy"), ("Entropy", "Virial_Entropy"), ("Cp", "Virial_Cp"),
        ("Cv", "Virial_Cv"), ("Gibbs", "Virial_Gibbs"), ("Helmholtz", "Virial_Helmholtz"),
        ("Internal", "Virial_Internal"), ("LnFugacity", "Virial_VapFugacity"),
        ("LnFugCoeff", "Virial_LnVapFugCoeff"), ("SpeedOfSound", "Virial_SpeedOfSound"),
        ("JouleThomson", "Virial_JouleThomson"),
    ] + VAPOUR_TRANSPORT


def cubic_phase(f, root):
    """The cells of one root ("Vap", "Liq" or "Stable") of the cubic family f."""
    z = {"Vap": "Zvfac", "Liq": "Zlfac", "Stable": "StableZfac"}[root]
    den = {"Vap": "VapDen", "Liq": "LiqDen", "Stable": "StableDen"}[root]
    vol = {"Vap": "VapVol", "Liq": "LiqVol", "Stable": "StableVol"}[root]
    phi = {"Vap": "LnVapFugCoeff", "Liq": "LnLiqFugCoeff", "Stable": "LnStableFugCoeff"}[root]
    cells = COMPOSITION + [
        ("Volume", vol), ("Zfactor", z), ("Density", den), ("Enthalpy", root + "Enthalpy"),
        ("Entropy", root + "Entropy"), ("Cp", root + "Cp"), ("Cv", root + "Cv"),
        ("Gibbs", root + "Gibbs"), ("Helmholtz", root + "Helmholtz"), ("Internal", root + "Internal"),
        ("LnFugacity", root + "Fugacity"), ("LnFugCoeff", phi),
    ]
    if root != "Stable":
        cells += [("LnActCoeff", root + "Gamma"), ("ExcessGibbs", root + "Ge"),
                  ("ExcessEnthalpy", root + "He"), ("SpeedOfSound", root + "SpeedOfSound"),
                  ("JouleThomson", root + "JouleThomson")]
    own = {cls for _, cls in COMPOSITION}
    return [(mp, cls if cls in own else "%s_%s" % (f, cls)) for mp, cls in cells]


def steam_phase(root):
    cells = [(mp, "Steam67%s%s" % (root, cls)) for mp, cls in [
        ("Volume", "Volume"), ("Zfactor", "Zfactor"), ("Density", "Density"), ("Enthalpy", "Enthalpy"),
        ("Entropy", "Entropy"), ("Cp", "Cp"), ("Gibbs", "Gibbs"), ("Helmholtz", "Helmholtz"),
        ("Internal", "Internal")]]
    if root == "Vap":
        cells += [("Viscosity", "Steam67VapViscosity"), ("Conductivity", "Steam67VapConductivity")]
    else:
        cells += [("Viscosity", "Steam67LiqViscosity"), ("Conductivity", "Steam67LiqConductivity"),
                  ("SurfaceTension", "DROMISurfaceTension")]
    return COMPOSITION + cells


def replace(cells, new):
    """cells with the major properties of new answered by new's classes."""
    table = dict(new)
    out = [(mp, table.pop(mp, cls)) for mp, cls in cells]
    return out + [(mp, cls) for mp, cls in new if mp in table]


VOLUME = {
    "costald": [("Volume", "DROMILiqVolume"), ("Density", "DROMILiqDensity")],
    "rackett": [("Volume", "ZraMolarVolume"), ("Density", "ZraMolarDensity")],
    "rackettsd": [("Volume", "RackettLiquidVolume"), ("Density", "RackettLiquidDensity")],
    "peneloux": [("Volume", "Pnlx_PR_LiqVol"), ("Zfactor", "Pnlx_PR_Zlfac"), ("Density", "Pnlx_PR_LiqDen")],
    "pr": [("Volume", "PR_LiqVol"), ("Zfactor", "PR_Zlfac"), ("Density", "PR_LiqDen")],
}

ENTHALPY = {
    "cavett": [("Enthalpy", "CavettEnthalpy"), ("Entropy", "CavettEntropy"), ("Cp", "CavettCp"),
               ("Cv", "CavettCv"), ("Gibbs", "CavettGibbs"), ("Helmholtz", "CavettHelmholtz"),
               ("Internal", "CavettInternal")],
    "cp": [("Enthalpy", "LiqEnthalpyFromLiqCp"), ("Cp", "MixMoleLiqCp")],
}
# "cphmix": the "cp" enthalpy, the excess enthalpy from the Redlich-Kister
# heat-of-mixing model with its own set "hmix" (built once, reference "hmix").
ENTHALPY["cphmix"] = ENTHALPY["cp"]
HEAT_OF_MIXING = "HMixEQ1 ref: hmix ip: hmix ;"


def activity_phase(liquid, std, volume, enthalpy, n):
    act, ge, he, _ = ACTIVITY[liquid]
    cells = COMPOSITION[:]
    cells += VOLUME.get(volume, [])
    cells += ENTHALPY.get(enthalpy, [])
    cells += [("LnActCoeff", "gamma"), ("LnStdFugacity", STANDARD_STATE[std]),
              ("LnFugacity", "ActivityLiquid%dFugacity" % n),
              ("LnFugCoeff", "GenLiquid%dFugacityCoefficient" % n)]
    if ge:
        cells += [("ExcessGibbs", ge), ("ExcessEnthalpy", he)]
    if enthalpy == "cphmix":
        cells = replace(cells, [("ExcessEnthalpy", "hmix")])
    if volume != "none":
        cells += LIQUID_TRANSPORT
    return cells


class Package:
    def __init__(self, line, lineno):
        fields = [f.strip() for f in line.split("|")]
        if len(fields) != 8:
            raise ValueError("%s:%d: eight fields expected" % (SOURCE, lineno))
        (self.key, self.liquid, self.vapour, self.std, self.volume, self.enthalpy,
         self.name, self.description) = fields
        if self.vapour == "=":
            self.vapour = self.liquid
        if self.liquid not in LIQUID_CLASS or self.vapour not in VAPOUR_CLASS:
            raise ValueError("%s:%d: unknown model" % (SOURCE, lineno))
        if '"' in line:
            raise ValueError("%s:%d: a double quote would end the value" % (SOURCE, lineno))

    def options(self):
        out = []
        if self.std in ("poy", "poyphi"):
            out.append("Poynting")
        if self.std == "dim" or self.vapour == "VIR":
            out.append("IdealAssociation")
        if self.std in ("cs", "gs"):
            out.append({"cs": "ChaoSeader", "gs": "GraysonStreed"}[self.std])
        out += {"costald": ["COSTALD"], "rackett": ["Rackett"], "rackettsd": ["Rackett"],
                "peneloux": ["Peneloux", "Rackett"]}.get(self.volume, [])
        if self.enthalpy == "cavett":
            out.append("Cavett")
        return out

    def phases(self):
        """[(phase, cells)] of the definition."""
        if self.liquid == "EST":
            return []
        if self.liquid == "STEAM":
            return [("vapour", steam_phase("Vap")), ("liquid1", steam_phase("Liq"))]
        if self.vapour == "IG":
            vapour = ideal_gas_vapour()
        elif self.vapour == "VIR":
            vapour = virial_vapour()
        else:
            vapour = cubic_phase(self.vapour, "Vap") + VAPOUR_TRANSPORT
        if self.liquid in CUBIC:
            liquid = cubic_phase(self.liquid, "Liq")
            liquid = replace(liquid, VOLUME.get(self.volume, []))
            liquid += LIQUID_TRANSPORT
            return [("vapour", vapour), ("liquid1", liquid + [("KValue", "StandardKvalue")]),
                    ("liquid2", liquid), ("stable", cubic_phase(self.liquid, "Stable"))]
        return [("vapour", vapour),
                ("liquid1", activity_phase(self.liquid, self.std, self.volume, self.enthalpy, 1) +
                 [("KValue", "StandardKvalue")]),
                ("liquid2", activity_phase(self.liquid, self.std, self.volume, self.enthalpy, 2))]

    def record(self):
        lines = ["~" + self.key,
                 'Name "%s"' % self.name,
                 'Description "%s"' % self.description,
                 'LiquidClass "%s"' % ("Grayson-Streed" if self.std == "gs" else LIQUID_CLASS[self.liquid]),
                 'VapourClass "%s"' % VAPOUR_CLASS[self.vapour]]
        lines += ['Option "%s"' % o for o in self.options()]
        if self.liquid == "EST":
            lines += ["%s ;" % c for c in ESTIMATION]
            return lines
        if self.liquid == "STEAM":
            lines.append("OneLiquidPhase")
        lines.append("LVSameFormulation" if self.liquid == self.vapour else "LVDiffFormulation")
        if self.liquid in ACTIVITY:
            act, _, _, ip = ACTIVITY[self.liquid]
            lines.append("%s ref: gamma%s ;" % (act, " ip: " + ip if ip else ""))
        if self.enthalpy == "cphmix":
            lines.append(HEAT_OF_MIXING)
        for phase, cells in self.phases():
            lines.append("phase: " + phase)
            for mp, cls in cells:
                lines.append("  majorprop: %-15s use: %s" % (mp, cls))
        return lines


HEADER = """# The property package catalogue. Generated by {conv} from {src};
# edit that description and run the converter rather than this file.
# Each record opens with a line "~key" and holds the package's Name,
# Description, LiquidClass, VapourClass and Option lines (values in double
# quotes; '~' in a description starts a new line), followed by its
# definition: class names with "ref:", "ip:" and ";", and the matrix rows
# "phase:", "majorprop:" and "use:". A record whose name begins with '.' is
# not offered to the user. Keys name the liquid model, the vapour model and
# the option, as old cases store them.
"""


def read_packages(path):
    packages = []
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            packages.append(Package(line, lineno))
    keys = [p.key.lower() for p in packages]
    names = [p.name.lower() for p in packages]
    for what, seen in (("key", keys), ("name", names)):
        dup = sorted({k for k in seen if seen.count(k) > 1})
        if dup:
            raise ValueError("%s: repeated %s: %s" % (SOURCE, what, ", ".join(dup)))
    return packages


def build(packages):
    out = [HEADER.format(conv=CONVERTER, src=SOURCE)]
    for p in packages:
        out.append("\n".join(p.record()) + "\n")
    return "\n".join(out).encode("utf-8")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.normpath(os.path.join(here, "..", ".."))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--packages", default=os.path.join(here, "packages.txt"))
    ap.add_argument("--out", default=os.path.join(repo, "data", "exe", "prp.db"))
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    packages = read_packages(args.packages)
    data = build(packages)
    if args.check:
        try:
            with open(args.out, "rb") as f:
                same = f.read() == data
        except OSError:
            same = False
        if not same:
            print("out of date: " + args.out, file=sys.stderr)
            return 1
        return 0
    with open(args.out, "wb") as f:
        f.write(data)
    print("prp.db: %d records (%d hidden)" % (len(packages), sum(p.name.startswith(".") for p in packages)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
