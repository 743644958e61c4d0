#!/usr/bin/env python3
"""Writes the PPDS test fixtures fpcbank.dat, fmpbank.dat and casn.cmp.

Every number carries its source in the comment columns of its line (past the
columns the readers use) or in the list below. Sources:
  [MG]  McGarry, Ind. Eng. Chem. Process Des. Dev. 22 (1983) 313, Wagner 3-6
        vapour-pressure constants (../shared/data/component_equations.csv).
  [VDI] VDI Heat Atlas 2nd ed., PPDS equations (component_equations.csv):
        liquid density (PPDS10), liquid viscosity (PPDS9), heat of
        vaporisation (PPDS12), with their critical temperatures.
  [CS]  ../shared/data/components.csv (molar mass from the formula, IUPAC
        critical data, Yaws acentric factor, CRC boiling and melting points,
        UNIQUAC r and q).
  [FIT] PPDS-form ideal-gas heat capacity fitted by fit_cp0.py to Poling et
        al. 5th ed. Appendix A (0.34 % over 200-1000 K).
  [T]   test values: record numbers, nel-ids, group ids, ranges the source
        does not give, and the deliberate edge cases.
The PPDS forms are those the NIST TRC pages define. Run from this folder.
"""


def fit(text, width):
    assert len(text) <= width, (text, width)
    return text


def line(cols, comment=""):
    """cols: list of (first column, text); a comment from column 66 on."""
    buf = [" "] * 81
    for first, text in cols:
        for i, ch in enumerate(text):
            buf[first - 1 + i] = ch
    out = "".join(buf).rstrip()
    if comment:
        start = max(len(out) + 2, 46)
        out = out.ljust(start - 1) + comment
    assert len(out) <= 81, out
    return out


def num(v):
    return "%15.8E" % v


def marker(number, c1="PPDS", c2="TEST"):
    return line([(2, "####<START OF RECORD>####"), (27, "%8d" % number), (36, c1), (45, c2)])


def key(k):
    return [(3, fit(k, 6))]


def scalar(k, v, src, code="REF", codeno=1):
    return line(key(k) + [(11, "%15s" % (v if isinstance(v, str) else num(v))), (27, code),
                          (36, "%8d" % codeno)], src)


def block(k, form, lo, hi, coefs, src):
    c = list(coefs) + [-1e20] * (10 - len(coefs))
    rows = [line(key(k) + [(27, "REF"), (36, "%8d" % 1)], src),
            line([(2, "%15d" % form)], "form " + src),
            line([(2, num(lo))], "Tmin [T]" if "[T]" in src else "Tmin " + src),
            line([(2, num(hi))], "Tmax [T]" if "[T]" in src else "Tmax " + src)]
    for part in (c[0:4], c[4:8], c[8:10]):
        rows.append(line([(2 + 16 * i, num(v)) for i, v in enumerate(part)], src.split()[0]))
    return rows


def codes(src):
    return line([(27, "REF"), (36, "%8d" % 1)], src)


head = ["PPDS test databank (fpcbank.dat): two records written for the library's tests",
        "sources in the comment columns: [MG] McGarry 1983, [VDI] VDI Heat Atlas PPDS,",
        "[CS] shared components.csv, [FIT] fit_cp0.py, [T] test values",
        "made by make_fixtures.py; the PPDS forms as NIST TRC defines them",
        "units: K, Pa, m3/mol, kg/m3, J/mol; -1e20 = no value",
        "----------------------------------------------------------------------"]

r22 = [marker(101),
       line(key("Name")), " CHLORODIFLUOROMETHANE (R22)", codes("[T]"),
       line(key("Carn") + [(11, "[000075-45-6]")]), codes("[CS]"),
       line(key("Formul") + [(11, "CHCLF2")]), codes("[CS]"),
       scalar("Nel-id", "12", "[T]"),
       scalar("Class", "41", "[T] halocarbon"),
       scalar("Mol-wt", 86.4687, "[CS]"),
       scalar("T-crit", 369.28, "[VDI] Tc of PPDS eqs"),
       scalar("P-crit", 4983310.0, "[MG] Pc of Wagner"),
       scalar("V-crit", 0.000165, "[CS]"),
       scalar("Rho-cr", 520.0, "[VDI] PPDS10 A"),
       scalar("T-melt", 115.74, "[CS]"),
       scalar("T-boil", 232.35, "[CS]"),
       scalar("Omega", 0.219, "[CS]"),
       scalar("Hf-vap", -482600.0, "[CS] kJ/kmol"),
       scalar("Dipole", 1.4, "[CS]"),
       scalar("Solpar", -1e20, "[T] no value"),
       ] + block("P-sat", 1, 170.0, 369.3, [-6.99913, 1.23014, -2.49377, -2.21052], "[MG] 170-369.3 K") \
         + block("Rholiq", 1, 115.74, 369.28, [904.1321, 874.1686, -1176.1342, 881.006], "[VDI] [T] range") \
         + block("Eta-lq", 1, 170.0, 360.0, [2.50542, 0.00079, 369.199, 56.279, 2.948e-05], "[VDI] [T] range") \
         + block("Del-h", 1, 115.74, 369.28, [5.95795, 7.77266, -4.647429, 0.074274, 4.096136], "[VDI] [T] range") \
         + block("Cp0-g", 1, 200.0, 1000.0, [130.0, 4.0, 13.0, 162.36643, -900.73601, 1872.7589, -1710.0006,
                                              575.88874], "[FIT] 200-1000 K") \
         + [line(key("Smiles")), " FC(F)Cl"]

r12 = ["", marker(102, "PPDS", "EDGE"),
       line(key("Name")), " R12, DICHLORODIFLUOROMETHANE  REFRIGERANT", codes("[T]"),
       line(key("Carn") + [(11, "[000075-71-8]")]), codes("[CS]"),
       line(key("Formul") + [(11, "CCL2F2")]), codes("[CS]"),
       line(key("DUMMY"), "[T] swallows the next"),
       scalar("Omega", 0.18, "[CS] swallowed line"),
       scalar("Nel-id", "13", "[T]"),
       line(key("foobar"), "[T] unknown keyword"),
       scalar("Class", "90", "[T]"),
       scalar("Mol-wt", 120.9138, "[CS]"),
       scalar("T-crit", 385.12, "[VDI] Tc of PPDS eqs"),
       scalar("P-crit", 4132030.0, "[MG] Pc of Wagner"),
       scalar("V-crit", 0.000214, "[CS]"),
       scalar("T-boil", 243.35, "[CS]"),
       ] + block("P-sat", 1, 155.0, 384.95, [-7.01657, 1.73224, -2.97909, -0.377232, -1e20, 0.0],
                 "[MG] [T] c5 -1e20, c6 0") \
         + block("Eta-lq", 1, 170.0, 370.0, [2.23435, 96.51808, 363.171, -3940.344, 7.311e-05], "[VDI] [T] range") \
         + block("Del-h", 1, 116.1, 385.12, [5.66938, 8.02998, -5.154107, -0.177208, 4.60897], "[VDI] [T] range")

with open("fpcbank.dat", "w") as f:
    f.write("\n".join(head + r22 + r12) + "\n")


def group_entry(number, name, nelid, r, q, groups, src):
    g = [(3 + 6 * i, "%2d" % gid) for i, (gid, _) in enumerate(groups)] + \
        [(6 + 6 * i, "%2d" % cnt) for i, (_, cnt) in enumerate(groups)]
    return [line([(2, "#####"), (29, "%8d" % number)], "[T] entry"),
            line(key("name") + [(11, name)]),
            line(key("carn") + [(11, "see fpcbank.dat")]),
            line(key("formul") + [(11, "see fpcbank.dat")]),
            line(key("nel-id") + [(11, "%15s" % nelid), (27, "REF"), (36, "%8d" % 1)], "[T]"),
            line(key("uniqac") + [(11, "REF"), (20, num(r)), (36, num(q))], "[CS] r q"),
            line(key("unifac") + [(11, "REF"), (28, "%2d" % len(groups))], src),
            line(g)]  # no comment: the group line is read to column 61


ghead = ["PPDS test group file (fmpbank.dat) for the library's tests",
         "UNIQUAC r and q from ../shared/data/components.csv [CS];",
         "group ids are test ids [T] chosen to exercise the group map,",
         "not the PPDS assignment of these molecules",
         "made by make_fixtures.py",
         "----------------------------------------------------------------------",
         line([(3, "header"), (27, "%8d" % 1), (36, "PPDS"), (45, "TEST")])]
with open("fmpbank.dat", "w") as f:
    f.write("\n".join(ghead + group_entry(101, "R22", "12", 1.967, 1.828, [(7, 1), (59, 2)], "[T] ids")
                      + group_entry(102, "R12", "13", 2.6243, 2.376, [(90, 1)], "[T] ids")) + "\n")

# casn.cmp: component number (columns 1-4), CAS key (columns 5-17) with blanks
# where the PPDS number has leading zeros. 3200 is a test number [T].
with open("casn.cmp", "w") as f:
    f.write("   1(    74-82-8)\n3200     75-45-6 \n")
