#!/usr/bin/env python3
"""Builds the project's interaction-parameter databases from the public tables.

Reads ../shared/data/binary_{pr_kij,srk_kij,nrtl,uniquac,wilson}.csv and
component_ids.csv and writes, into data/exe/:

  <key>.DAT      the binary database of one model key (pr, srk, nrtl, uq, wl)
  <key>bib.txt   its reference file: one line per pair, "id1 id2 names [source]"

Binary database, little-endian with exact widths:
  u32 magic 0x721861ab, i16 version 1, i32 number of records,
  1024 bytes of header text (zero padded), bibliography name and pattern
  (each a u32 byte count then the bytes), u8 count and the estimation-method
  codes, then i32 the first component id of the first group and the records:
  i32 second id (the marker -32747 starts a new group: new first id, then the
  second id), u8 method (9: internal database), one f64 per pattern character.
  The data end with the marker.

Patterns (one character per stored value; '1' forward value of an
asymmetric parameter, '2' its backward value, 's' a symmetric parameter):
  pr, srk  "s"      k_ij
  nrtl     "12s12"  a_ij, a_ji (cal/mol); alpha_ij; b_ij, b_ji (cal/(mol K))
  uq, wl   "1212"   a_ij, a_ji (cal/mol); b_ij, b_ji (cal/(mol K))

Run from anywhere: python3 tools/ipdb/ipdb.py [--shared DIR] [--out DIR] [--check]
--check rebuilds in memory and fails when a committed file differs.
"""

import argparse
import csv
import os
import struct
import sys

MAGIC = 0x721861AB
MARKER = -32747
HEADER_TEXT_SIZE = 1024
METHOD_DATABASE = 9
CONVERTER = "tools/ipdb/ipdb.py"

# Estimation methods offered for the pairs a database lacks: the activity
# models fit to UNIFAC VLE/LLE, regular solution, insoluble, Henry's law,
# infinite dilution (alone and with UNIFAC) and an azeotrope; the cubic
# equations of state use the hydrocarbon and water kij and zero.
ACTIVITY_METHODS = [0, 1, 2, 3, 4, 10, 11, 12]
CUBIC_METHODS = [5, 6, 7]

CHEMSEP = ("ChemSep 8.32 interaction parameter data, Copyright (c) Harry Kooijman "
           "and Ross Taylor (2021), Artistic License 2.0; DECHEMA Chemistry Data Series")
NEQSIM = "NeqSim parameter database INTER.csv (Equinor), Apache-2.0"


def floats(row, *cols):
    out = []
    for c in cols:
        v = row[c].strip()
        out.append(float(v) if v else 0.0)
    return out


R_CAL = 1.98721  # cal/(mol K), the gas constant of the activity models


def nrtl_energies(r):
    """a_ij, a_ji (cal/mol), alpha, b_ij, b_ji (cal/(mol K)) of an NRTL row."""
    return floats(r, "a_ij_cal_mol", "a_ji_cal_mol", "alpha_ij", "b_ij_cal_mol_K", "b_ji_cal_mol_K")


def gnrtl_values(r):
    """The NRTL row in the generalised form tau = A + B/T + E ln T + F T + G'/T^2,
    alpha = C + D T: A = b/R, B = a/R (K), C = alpha, the rest 0; each
    parameter forward (i, j) then backward (j, i)."""
    a12, a21, alpha, b12, b21 = nrtl_energies(r)
    return [b12 / R_CAL, b21 / R_CAL, a12 / R_CAL, a21 / R_CAL, alpha, alpha] + [0.0] * 8


def cn_values(r):
    """The NRTL row as a Chien-Null pair of the NRTL form (type 4):
    tau = P_9 + P_10/T with P_9 = b/R, P_10 = a/R (K), alpha = P_11, the pair
    type P_15 = 4; the parameters of the other forms 0. Each parameter forward
    (i, j) then backward (j, i)."""
    a12, a21, alpha, b12, b21 = nrtl_energies(r)
    p = [[0.0, 0.0] for _ in range(16)]
    p[9] = [b12 / R_CAL, b21 / R_CAL]
    p[10] = [a12 / R_CAL, a21 / R_CAL]
    p[11] = [alpha, alpha]
    p[15] = [4.0, 4.0]
    return [v for pair in p for v in pair]


def wlext_values(r):
    """The Wilson row in the extended form Lambda_ij = exp(P_0 + P_1/T + P_2 ln T
    + P_3 T): the volume ratio of the fit goes into P_0 = ln(V_j/V_i) - b_ij/R,
    P_1 = -a_ij/R (K), P_2 = P_3 = 0; each forward (i, j) then backward (j, i)."""
    a12, a21, b12, b21, lnv = floats(r, "a_ij_cal_mol", "a_ji_cal_mol", "b_ij_cal_mol_K",
                                     "b_ji_cal_mol_K", "ln_Vj_over_Vi_chemsep")
    return [lnv - b12 / R_CAL, -lnv - b21 / R_CAL, -a12 / R_CAL, -a21 / R_CAL, 0.0, 0.0, 0.0, 0.0]


# The heat-of-mixing set is filled from a UNIFAC excess enthalpy (VLE or LLE table).
HMIX_METHODS = (0, 1)

EMPTY = "no public binary table; the set holds the model's defaults until the user or an estimate fills it"

# key: (csv file or None, pattern, methods, description, sources, value reader)
MODELS = {
    "pr": ("binary_pr_kij.csv", "s", CUBIC_METHODS,
           "Peng-Robinson binary interaction parameters k_ij (dimensionless, symmetric)",
           CHEMSEP + " (Knapp et al. compilation); " + NEQSIM,
           lambda r: floats(r, "kij")),
    "srk": ("binary_srk_kij.csv", "s", CUBIC_METHODS,
            "Soave-Redlich-Kwong binary interaction parameters k_ij (dimensionless, symmetric)",
            NEQSIM,
            lambda r: floats(r, "kij")),
    "nrtl": ("binary_nrtl.csv", "12s12", ACTIVITY_METHODS,
             "NRTL: tau_ij = (a_ij + b_ij T)/(R T), R = 1.98721 cal/(mol K); "
             "a in cal/mol, b in cal/(mol K), alpha symmetric",
             CHEMSEP,
             nrtl_energies),
    "uq": ("binary_uniquac.csv", "1212", ACTIVITY_METHODS,
           "UNIQUAC: tau_ij = exp(-(a_ij + b_ij T)/(R T)); a in cal/mol, b in cal/(mol K)",
           CHEMSEP,
           lambda r: floats(r, "a_ij_cal_mol", "a_ji_cal_mol", "b_ij_cal_mol_K", "b_ji_cal_mol_K")),
    "wl": ("binary_wilson.csv", "1212", ACTIVITY_METHODS,
           "Wilson: Lambda_ij = (V_j/V_i) exp(-(a_ij + b_ij T)/(R T)) with the components' "
           "Wilson volumes; a in cal/mol, b in cal/(mol K)",
           CHEMSEP,
           lambda r: floats(r, "a_ij_cal_mol", "a_ji_cal_mol", "b_ij_cal_mol_K", "b_ji_cal_mol_K")),
    "kd": ("binary_srk_kij.csv", "s", CUBIC_METHODS,
           "Kabadi-Danner binary interaction parameters k_ij (dimensionless, symmetric): the "
           "Soave-Redlich-Kwong k_ij, whose mixing rule Kabadi-Danner keeps for every pair; "
           "the water-hydrocarbon terms are the model's own",
           NEQSIM,
           lambda r: floats(r, "kij")),
    "zj": ("binary_srk_kij.csv", "s", CUBIC_METHODS,
           "Zudkevitch-Joffe binary interaction parameters k_ij (dimensionless, symmetric): the "
           "Soave-Redlich-Kwong k_ij, the same mixing rule a_ij = (1 - k_ij) sqrt(a_i a_j) with "
           "alpha fitted to the vapour pressure",
           NEQSIM,
           lambda r: floats(r, "kij")),
    "prsv": ("binary_pr_kij.csv", "12", CUBIC_METHODS,
             "PRSV binary interaction parameters k_ij under (i, j) and k_ji under (j, i), "
             "combined by composition; the symmetric Peng-Robinson k_ij in both",
             CHEMSEP + " (Knapp et al. compilation); " + NEQSIM,
             lambda r: floats(r, "kij") * 2),
    "gnrtl": ("binary_nrtl.csv", "12" * 7, ACTIVITY_METHODS,
              "Generalised NRTL: tau_ij = A + B/T + E ln T + F T + G'/T^2, alpha = C + D T; the NRTL "
              "energies as A = b/R, B = a/R (K), C = alpha (R = 1.98721 cal/(mol K)), the rest 0",
              CHEMSEP,
              gnrtl_values),
    "cn": ("binary_nrtl.csv", "12" * 16, ACTIVITY_METHODS,
           "Chien-Null, 16 parameters per ordered pair: the NRTL energies in the NRTL form "
           "(pair type 4, parameter 15): tau = P9 + P10/T, P9 = b/R, P10 = a/R (K), alpha = P11",
           CHEMSEP,
           cn_values),
    "wlext": ("binary_wilson.csv", "12" * 4, ACTIVITY_METHODS,
              "Extended Wilson: Lambda_ij = exp(P0 + P1/T + P2 ln T + P3 T); the Wilson energies "
              "with the fit's volume ratio, P0 = ln(V_j/V_i) - b_ij/R, P1 = -a_ij/R (K)",
              CHEMSEP,
              wlext_values),
    "rk": (None, "s", CUBIC_METHODS,
           "Redlich-Kwong binary interaction parameters k_ij (dimensionless, symmetric)", EMPTY, None),
    "virial": (None, "s", CUBIC_METHODS,
               "Virial (Hayden-O'Connell) association and solvation parameter of each pair "
               "(parameter 0, symmetric)", EMPTY, None),
    "marg": (None, "1212", ACTIVITY_METHODS,
             "Margules: a_ij, a_ji and b_ij, b_ji of each pair", EMPTY, None),
    "vanl": (None, "1212", ACTIVITY_METHODS,
             "Van Laar: a_ij, a_ji and b_ij, b_ji of each pair", EMPTY, None),
    "hmix": (None, "12" * 10, HMIX_METHODS,
             "Heat of mixing: Redlich-Kister coefficients a_0..a_9 (kJ/kmol) of each ordered pair",
             EMPTY, None),
}


def swap_row(row):
    """The row of the pair (j, i) for the row of (i, j): the _ij and _ji columns
    exchanged and the volume ratio inverted (alpha and k_ij are symmetric)."""
    out = dict(row)
    for col in row:
        if "_ij" in col:
            other = col.replace("_ij", "_ji")
            if other in row:
                out[col], out[other] = row[other], row[col]
    if row.get("ln_Vj_over_Vi_chemsep", "").strip():
        out["ln_Vj_over_Vi_chemsep"] = repr(-float(row["ln_Vj_over_Vi_chemsep"]))
    out["name_i"], out["name_j"] = row["name_j"], row["name_i"]
    return out


def read_ids(shared):
    ids = {}
    with open(os.path.join(shared, "component_ids.csv"), newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            if row["cas"].strip():
                ids[row["cas"].strip()] = int(row["id"])
    return ids


def records_of(key, shared, ids):
    """Sorted records (id1 < id2, values, names, reference) and the pairs left out."""
    csv_name, pattern, _, _, _, reader = MODELS[key]
    records = {}
    skipped = []
    if csv_name is None:
        return [], skipped
    with open(os.path.join(shared, csv_name), newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            cas_i, cas_j = row["cas_i"].strip(), row["cas_j"].strip()
            if cas_i not in ids or cas_j not in ids or cas_i == cas_j:
                skipped.append((cas_i, cas_j))
                continue
            id_i, id_j = ids[cas_i], ids[cas_j]
            if id_i > id_j:
                id_i, id_j = id_j, id_i
                row = swap_row(row)
            if (id_i, id_j) in records:
                skipped.append((cas_i, cas_j))  # the first row of a pair is kept
                continue
            values = reader(row)
            if len(values) != len(pattern):
                raise ValueError("%s: %d values for the pattern %s" % (key, len(values), pattern))
            ref = row["source"].strip()
            if row.get("comment", "").strip():
                ref += "; " + row["comment"].strip()
            records[(id_i, id_j)] = (values, (row["name_i"], row["name_j"]), ref)
    return [(k[0], k[1]) + records[k] for k in sorted(records)], skipped


def text(s):
    b = s.encode("utf-8")
    return struct.pack("<I", len(b)) + b


def build(key, shared, ids):
    csv_name, pattern, methods, description, sources, _ = MODELS[key]
    records, _ = records_of(key, shared, ids)
    bib_name = key + "bib.txt"
    if csv_name:
        origin = "../shared/data/" + csv_name
        header = ("Interaction parameters \"%s\", pattern \"%s\". %s. Generated by %s from "
                  "%s with the component ids of component_ids.csv. Source: %s."
                  % (key, pattern, description, CONVERTER, origin, sources)).encode("utf-8")
    else:
        origin = "no table"
        header = ("Interaction parameters \"%s\", pattern \"%s\". %s. Generated by %s without pairs: %s."
                  % (key, pattern, description, CONVERTER, sources)).encode("utf-8")
    if len(header) > HEADER_TEXT_SIZE:
        raise ValueError("header text of %s too long" % key)
    out = bytearray()
    out += struct.pack("<IhI", MAGIC, 1, len(records))
    out += header.ljust(HEADER_TEXT_SIZE, b"\0")
    out += text(bib_name) + text(pattern)
    out += struct.pack("<B", len(methods)) + bytes(methods)
    current = None
    for id1, id2, values, _, _ in records:
        if current is None:
            out += struct.pack("<i", id1)
        elif id1 != current:
            out += struct.pack("<ii", MARKER, id1)
        current = id1
        out += struct.pack("<iB", id2, METHOD_DATABASE)
        out += struct.pack("<%dd" % len(values), *values)
    # The end marker (alone when there are no records).
    out += struct.pack("<i", MARKER)

    lines = ["# References of the interaction-parameter database %s.DAT (pattern \"%s\")." % (key, pattern),
             ("# Generated by %s from %s. Source: %s." % (CONVERTER, origin, sources) if csv_name
              else "# Generated by %s without pairs: %s." % (CONVERTER, sources)),
             "# Each line: component id, component id, names, [reference]."]
    for id1, id2, _, names, ref in records:
        lines.append("%d %d %s / %s [%s]" % (id1, id2, names[0], names[1], ref))
    bib = ("\n".join(lines) + "\n").encode("utf-8")
    return {key + ".DAT": bytes(out), bib_name: bib}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.normpath(os.path.join(here, "..", ".."))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--shared", default=os.path.join(repo, "..", "shared", "data"))
    ap.add_argument("--out", default=os.path.join(repo, "data", "exe"))
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()

    ids = read_ids(args.shared)
    stale = []
    for key in MODELS:
        for name, data in build(key, args.shared, ids).items():
            path = os.path.join(args.out, name)
            if args.check:
                try:
                    with open(path, "rb") as f:
                        if f.read() != data:
                            stale.append(name)
                except OSError:
                    stale.append(name)
            else:
                with open(path, "wb") as f:
                    f.write(data)
        if not args.check:
            records, skipped = records_of(key, args.shared, ids)
            print("%s.DAT: %d records, %d rows left out" % (key, len(records), len(skipped)))
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
