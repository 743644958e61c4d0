// Writes the seed corpora of the fuzz harnesses with the library's own
// writers (and, for the text databanks the library only reads, the project's
// test fixtures): one folder per harness under the directory given.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../HarnessInputs.h"
#include "../RecordChoice.h"
#include "HostTables.h"
#include "TestHost.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/ComponentStore.h"
#include "components/EquationProperty.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentIndex.h"
#include "databases/ComponentManager.h"
#include "databases/IPDataBase.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"
#include "databases/QnTokenFile.h"
#include "diagrams/FluidFilter.h"
#include "diagrams/LLVTernaryTsatDiagram.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyPackageCatalogue.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Document.h"
#include "nexum/Variables.h"
#include "oswin/Paths.h"
#include "host/Module.h"
#include "regression/FluidPhaseDataSet.h"
#include "regression/ErrorPropagation.h"
#include "regression/FluidPhaseExperiment.h"
#include "regression/RUZView.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "regression/PureComponentDataSet.h"
#include "regression/PureComponentExperiment.h"
#include "streams/PropertyViewer.h"
#include "streams/QuarnStream.h"

using namespace FenwixEnums;
namespace fs = std::filesystem;

namespace {

fs::path g_root;
std::string g_exe;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Put(const std::string& harness, const std::string& name, const std::string& bytes) {
    const fs::path dir = g_root / harness;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Source(const std::string& relative) {
    return Slurp(std::string(PHASELIB_SOURCE_DIR) + "/" + relative);
}

template <class F>
std::string Memory(BinaryFile::Encoding enc, F write) {
    BinaryFile f("", "seed", enc);
    f.OpenInMemory();
    write(f);
    return f.MemoryContents();
}

void Fill(ComponentInfo& c, long id) {
    c.SetToEmpty();
    c.IdPut(id);
    c.NamePut(0, Text("Pseudo 1*"));
    c.NamePut(1, Text("Cut A*"));
    for (int i = 0; i < TIndCount; i += 3)
        c.BasicPut(static_cast<TInd>(i), (i + 1) / 3.0, static_cast<PropertyStatus>(1 + i % 10));
    const double vp[6] = {73.649, -7258.2, 0.0, -7.3037, 4.1653e-6, 2.0};
    c.GetEqObject(VapourPressure)
        ->Define(Anto3, Xvar, LnX, ExtrapMethodLinear, ExtrapMethodAntoine, 6, 1.0, 1.0, 273.16, 647.1, vp);
    c.FormulaPut(Text("C7H16"));
    c.CASNPut(Text("142-82-5"));
    c.CreateSubComponent(1);
    c.SetSubId(0, 11);
    c.SetSubComposition(0, 1.0);
    c.CreateUnifacGroups(2);
    c.SetNumberGroup(0, 1);
    c.SetAtomicGroup(0, 1);
    c.SetNumberGroup(1, 2);
    c.SetAtomicGroup(1, 2);
    c.PutNotes(Text("seed"));
}

void Components() {
    ComponentInfo c(nullptr, Text());
    Fill(c, 4711);
    Put("fuzz_comp_dat", "filled.rec", Memory(BinaryFile::Raw, [&](BinaryFile& f) { c.Store(f); }));
    Put("fuzz_comp_dat", "repro.rec", Source("tests/hardening/data/bankrec-nonidempotent.rec"));
    // The record as the library writes it, after the harness's byte for the
    // version it writes, and for the one before (which reads it all).
    const std::vector<int> componentVersions = fuzz::ComponentRecordVersions();
    const std::string tagged = Memory(BinaryFile::Tagged, [&](BinaryFile& f) { c.StoreClassData(f); });
    Put("fuzz_component_case_record", "newest.rec",
        std::string(1, fuzz::ChoiceByte(0, QnPureCompObject->version, componentVersions)) + tagged);
    Put("fuzz_component_case_record", "older.rec",
        std::string(1, fuzz::ChoiceByte(0, QnPureCompObject->version - 1, componentVersions)) + tagged);

    const std::string path = g_exe + "seed_components.txt";
    {
        QnTokenFile out{Text(path)};
        out.Create();
        c.WriteAscii(out);
        ComponentInfo other(nullptr, Text());
        Fill(other, 10001);
        other.WriteAscii(out);
        out.Close();
    }
    Put("fuzz_ascii_component", "two.txt", Slurp(path));

    ComponentList list;
    Put("fuzz_component_list_record", "v2.rec",
        Memory(BinaryFile::Tagged, [&](BinaryFile& f) { list.StoreClassData(f); }));
    Put("fuzz_component_list_record", "v1.rec", Memory(BinaryFile::Tagged, [&](BinaryFile& f) {
            f.WriteInt(1);
            f.WriteInt(2);
            for (int k = 0; k < 2; ++k) {
                f.WriteInt(1);
                f.WriteInt(k);
                f.WriteInt(k + 1);
            }
        }));
}

void Databases() {
    // The five-component database and its index, written by the library.
    fs::copy_file(std::string(PHASELIB_SOURCE_DIR) + "/tests/hardening/data/compdb-five-components.dat",
                  g_exe + "fz.dat", fs::copy_options::overwrite_existing);
    fs::copy_file(std::string(PHASELIB_SOURCE_DIR) + "/tests/hardening/data/compdb-five-components.idx",
                  g_exe + "fz.idx", fs::copy_options::overwrite_existing);
    Put("fuzz_comp_idx", "five.idx", Slurp(g_exe + "fz.idx"));
    Put("fuzz_comp_idx", "cut.idx", Source("tests/hardening/data/comp-idx-cut-63-bytes.idx"));
    // The quick index for the database at the time fuzz_fastcomp_idx gives it.
    plat::SetFileTime(g_exe + "fz.dat", 1700000000);
    ComponentDBManager::SetHierarchy("fz.dat");
    {
        ComponentDBManager m(nullptr);
        m.GetAllComponentNames();
    }
    Put("fuzz_fastcomp_idx", "five.idx", Slurp(g_exe + "FastComp.idx"));
    ComponentDBManager::SetHierarchy(Text());

    // The DIPPR fixture databank and the index the library builds for it.
    const std::string dippr = Source("tests/databases/data/dippr/source.dat");
    Put("fuzz_dippr_record", "source.dat", dippr);
    Put("fuzz_fixed_column", "source.dat", dippr);
    std::ofstream(g_exe + "source.dat", std::ios::binary) << dippr;
    plat::SetFileTime(g_exe + "source.dat", 1000);
    {
        ComponentDBManager manager(nullptr);
        DIPPRIndex index;
        index.ReadOrBuild();
    }
    Put("fuzz_dippr_index", "source.idx", Slurp(g_exe + "source.idx"));

    // The package catalogue and the quick index the library writes for it.
    Put("fuzz_catalogue", "prp.db", Slurp(g_exe + "prp.db"));
    {
        PropertyPackageCatalogue catalogue;
        catalogue.Load();
    }
    Put("fuzz_fastprp_idx", "FastPRP.idx", Slurp(g_exe + "FastPRP.idx"));
}

// The DDB and API fixture banks (after their header lines), and a user bank
// of two components cut from the library's converter record as the user-bank
// writer cuts it: a byte with the number of data records, the data file,
// then the file of long names.
void ForeignBanks() {
    const auto body = [](const std::string& text) { return text.substr(text.find('\n') + 1); };
    Put("fuzz_ddb", "ddbcmp.dat", body(Source("tests/foreignbanks/data/ddbcmp.dat")));
    Put("fuzz_api", "apicmp.dat", body(Source("tests/foreignbanks/data/apicmp.dat")));
    const int32_t header = -10003;
    std::string dat(reinterpret_cast<const char*>(&header), 4), idx = dat;
    for (int16_t number : {19, 3501}) {
        ComponentInfo c(nullptr, Text());
        Fill(c, number);
        unsigned char* r = c.QuarnToDromiComponentConverter()->bytes;
        std::memcpy(r + 46, &number, 2);
        const auto cut = [&](std::string& s, size_t from, size_t n) {
            s.append(reinterpret_cast<const char*>(r + from), n);
        };
        cut(idx, 0, 20);
        cut(idx, 24, 4);
        idx.append("\x07\x00", 2);
        cut(idx, 46, 2);
        const size_t pieces[][2] = {{32, 13},  {46, 4},   {52, 60},  {112, 56}, {168, 48},
                                    {216, 12}, {254, 20}, {228, 12}, {240, 14}};
        for (const auto& p : pieces) {
            cut(dat, p[0], p[1]);
            if (p[0] == 32) dat += ' ';
        }
    }
    Put("fuzz_udromi", "pureuser.bin", std::string(1, '\x02') + dat + idx);
}

// The outside experimental data bases: a VLE index of one binary set of
// two points and its data file, after the kind byte and the split.
void ExperimentalData() {
    std::string index, data;
    const auto put = [](std::string& s, const auto v) { s.append(reinterpret_cast<const char*>(&v), sizeof v); };
    put(index, int32_t{0});
    put(index, int16_t{1});
    for (int16_t v : {int16_t{12}, int16_t{1}, int16_t{2}, int16_t{5}}) put(index, v);
    put(index, int32_t{7});
    put(index, int32_t{8});
    put(index, int16_t{1});
    put(index, int16_t{2});
    put(index, int32_t{0});
    put(index, 200.0);
    put(data, int16_t{4});
    data += "note";
    for (double v : {200.0, 900.0, 0.2, 0.6, 200.0, 1500.0, 0.4, 0.8}) put(data, v);
    std::string seed(1, '\0');
    put(seed, static_cast<uint16_t>(index.size()));
    Put("fuzz_ruz", "vle.bin", seed + index + data);

    // Data-set files of the older regression program: the published test files.
    for (const char* name : {"mek_toluene_50c.set", "ethanol_water_1atm.set", "butanol_water_25c.set"})
        Put("fuzz_set_file", name, Source(std::string("tests/regression/data/ruz_sets/") + name));
    // A data-set record and a browser record as the library writes them,
    // each after the harness's byte for its record and newest version.
    const std::vector<int> fluidPhase = fuzz::FluidPhaseRecordVersions();
    FluidPhaseDataSet set(nullptr, FluidPhaseDataSetObject);
    set.SetDataSetType(FluidPhaseDataSet::TPXY, false);
    set.AddRow();
    set.AddRow();
    set.GetErrorPropagation().ClearQuantiles();
    set.GetErrorPropagation().SetQuantile(10.0, 0);
    set.GetErrorPropagation().SetQuantile(90.0, 1);
    Put("fuzz_fluid_phase_data_set_record", "dataset.rec",
        std::string(1, fuzz::ChoiceByte(0, FluidPhaseDataSetObject->version, fluidPhase)) + Memory(BinaryFile::Tagged, [&](BinaryFile& f) { set.StoreClassData(f); }));
    RUZView view(nullptr, RUZViewObject);
    Put("fuzz_fluid_phase_data_set_record", "view.rec",
        std::string(1, fuzz::ChoiceByte(1, RUZViewObject->version, fluidPhase)) +
            Memory(BinaryFile::Tagged, [&](BinaryFile& f) { view.StoreClassData(f); }));
    // An experiment record with a data set of two points on its error plot.
    FluidPhaseExperiment experiment(nullptr);
    FluidPhaseDataSet* plotted = experiment.AddDataSet();
    plotted->SetDataSetType(FluidPhaseDataSet::TPXY, false);
    plotted->AddRow();
    plotted->AddRow();
    experiment.SetErrorPlotDataType(FluidPhaseDataSet::TPXY);
    Put("fuzz_fluid_phase_data_set_record", "experiment.rec",
        std::string(1, fuzz::ChoiceByte(2, FluidPhaseExperimentObject->version, fluidPhase)) +
            Memory(BinaryFile::Tagged, [&](BinaryFile& f) { experiment.StoreClassData(f); }));
}

void Parameters(plat::TestHost& host) {
    FluidPackageManager fpm(nullptr, QnFluidPackageManagerObject);
    ComponentManager cm(nullptr);
    cm.AddComponent(1, 0);
    cm.AddComponent(2, 0);
    IPInfo* nrtl = cm.GetIP(Text("nrtl"));
    IPInfo* pr = cm.GetIP(Text("pr"));
    if (!nrtl || !pr) return;
    nrtl->PutKij(1, 0, 0, 123.5, IPMethodUserSpecified);
    Put("fuzz_ipset_record", "tagged.rec", Memory(BinaryFile::Tagged, [&](BinaryFile& f) {
            f.WriteBytes("\x00", 1);
            nrtl->StoreClassData(f);
        }));
    Put("fuzz_ipset_record", "raw.rec", Memory(BinaryFile::Raw, [&](BinaryFile& f) {
            f.WriteBytes("\x01", 1);
            nrtl->StoreClassData(f);
        }));
    Put("fuzz_component_manager_record", "v5.rec", Memory(BinaryFile::Tagged, [&](BinaryFile& f) {
            const char version =
                fuzz::ChoiceByte(0, ComponentManagerObject->version, fuzz::ComponentManagerRecordVersions());
            f.WriteBytes(&version, 1);
            f.WriteUInt(ComponentManager::kStoreVersion);
            f.WriteText("pr");
            f.WriteUInt(1);
            f.WriteUInt(1);
            f.WriteUInt(2);
            nrtl->StoreClassData(f);
            pr->StoreClassData(f);
            f.WriteUInt(1);
            f.WriteText("older name");
            f.WriteUInt(1);
            f.WriteByte(0);
        }));

    // The binary database, an older-format user file, and the user text
    // file the set's writer appends to.
    Put("fuzz_ip_database", "database.bin", std::string("\x00", 1) + Slurp(g_exe + "nrtl.DAT"));
    Put("fuzz_ip_database", "older.bin",
        std::string("\x01", 1) + Source("tests/hardening/data/nrtluser-cut-at-group.dat"));
    IPDBManager::SetDirectories(Text(host.WorkDir() + ";" + host.WorkDir()));
    if (nrtl->WriteModified())
        Put("fuzz_ip_database", "user.txt", std::string("\x02", 1) + Slurp(host.WorkDir() + "/nrtlu.txt"));
    IPDBManager::SetDirectories(Text());
}

// The cases the e2e scripts of refused inputs and of store and recall write
// (a phase-equilibrium view whose curve pressure was refused, two streams
// given one name, a case of every kind of object with a fitted equation, a
// stream whose envelope settings a damaged copy makes huge, a package holding
// a fitted vapour-pressure equation).
void ScriptCases(plat::TestHost& host) {
    for (const auto& [script, file] : {std::pair{"host-diagram-pressure-unchecked.nxs", "diagram_pressure.cas"},
                                       std::pair{"host-duplicate-stream-name.nxs", "duplicate_name.cas"},
                                       std::pair{"case-every-object-stored-again.nxs", "every.cas"},
                                       std::pair{"case-envelope-settings-hang.nxs", "envelope.cas"},
                                       std::pair{"case-fitted-equation-lost.nxs", "fitted_equation.cas"}}) {
        host.RunScriptText("case new\n", "<seeds>");
        (void)host.RunScript(std::string(PHASELIB_SOURCE_DIR) + "/tests/e2e/" + script);
        const std::string bytes = Slurp(host.WorkDir() + "/" + file);
        if (bytes.empty())
            std::fprintf(stderr, "%s wrote no case\n%s", script, host.Output().c_str());
        else
            Put("fuzz_case_file", file, bytes);
    }
    host.RunScriptText("case new\n", "<seeds>");
}

void Cases() {
    Put("fuzz_case_file", "huge-alloc.case", Source("tests/hardening/data/case-ipset-huge-alloc.case"));
    Put("fuzz_case_file", "unowned.case", Source("tests/hardening/data/case-unowned-object-leak.case"));
    Document doc;
    auto* c = new ComponentInfo(&doc, Text());
    Fill(*c, 10042);
    c->SetShouldStore(true);
    doc.Own(c);
    const std::string saved =
        Memory(BinaryFile::Tagged, [&](BinaryFile& f) { plat::CaseFile::Save(doc, f); });
    Put("fuzz_case_file", "component.case", saved);
    doc.Close();
}

// A case holding a package, streams (one solved, with its envelope), a
// property table, both experiments with data sets and a phase-equilibrium
// view with its plot, as the host writes it; and the same kinds of record in
// the format without checksums, whose changed bytes reach the readers.
void FullCase(plat::TestHost& host) {
    if (!host.RunScript(std::string(PHASELIB_SOURCE_DIR) + "/tests/hardening/data/full-case.nxs"))
        std::fprintf(stderr, "the full case was not written\n%s", host.Output().c_str());
    Put("fuzz_case_file", "full.case", Slurp(host.WorkDir() + "/full.cas"));
    Put("fuzz_case_file", "full-format1.case", Source("tests/hardening/data/full-case-format1.cas"));

    // The records of the case's package, set-up, solved stream and
    // pure-component data set, each as its own writer writes it, with the
    // harness's leading byte that picks the record's version.
    auto* package = dynamic_cast<FluidPackage*>(host.Alias("fp"));
    auto* setup = dynamic_cast<COMFPackSetup*>(host.Alias("setup"));
    auto* stream = dynamic_cast<QuarnStream*>(host.Alias("s1"));
    auto* pds = dynamic_cast<PureComponentDataSet*>(host.Alias("pds"));
    auto* pure = dynamic_cast<PureComponentExperiment*>(host.Alias("pure"));
    if (package)
        Put("fuzz_package_record", "package.rec",
            std::string(1, fuzz::ChoiceByte(0, QnFluidPackageObject->version, fuzz::PackageRecordVersions())) +
                Memory(BinaryFile::Tagged, [&](BinaryFile& f) { package->StoreClassData(f); }));
    if (setup) {
        Put("fuzz_package_record", "setup.rec",
            std::string(1, fuzz::ChoiceByte(1, COMFPackSetupObject->version, fuzz::PackageRecordVersions())) +
                Memory(BinaryFile::Tagged, [&](BinaryFile& f) { setup->StoreClassData(f); }));
        // A package file as the export names its companions, with the
        // set-up's own property-manager and compound-collection texts.
        const std::string document =
            "<ThermoSettings>\n  <PropertyManager XMLFileName=\"fPM.XML\" />\n"
            "  <CompoundCollection XMLFileName=\"fCC.XML\" />\n  <VaporModel Name=\"Peng-Robinson\" />\n"
            "  <LiquidModel Name=\"Peng-Robinson\" />\n</ThermoSettings>\n";
        Put("fuzz_package_file", "pr.ctf",
            document + std::string(1, '\0') + setup->GetPMtext().str() + std::string(1, '\0') +
                setup->GetCCtext().str());
        // The harness's first two bytes: which extensions the handler
        // reports (1 package, 2 flash; 4 to 32 make its queries fail) and
        // their setup-file counts; then the two texts and the extensions'
        // names, descriptions and setup descriptions, split at zero bytes.
        const std::string zero(1, '\0');
        const std::string texts = setup->GetEPPtext().str() + zero + setup->GetEFPtext().str();
        const std::string named = zero + "Brine package" + zero + "Electrolytes in water" + zero +
                                  "two parameter files" + zero + "Brine flash" + zero + "Flash with salts" + zero +
                                  "one file";
        Put("fuzz_extended_text", "texts.txt", std::string("\x00\x00", 2) + texts);
        Put("fuzz_extended_text", "package.txt", std::string("\x01\x02", 2) + texts + named);
        Put("fuzz_extended_text", "flash.txt", std::string("\x02\x10", 2) + texts + named);
        Put("fuzz_extended_text", "both.txt",
            std::string("\x03\x12", 2) + "<Extension Name=\"K\xc3\xa4ltemittel\"/>" + zero + "Flash: extension\n" +
                zero + "K\xc3\xa4ltemittel" + zero + "\xe6\xb0\xb4" + zero + "" + zero + "Flash" + zero +
                "desc" + zero + "setup");
        Put("fuzz_extended_text", "failures.txt", std::string("\x3f\x11", 2) + texts + named);
    }
    if (stream)
        Put("fuzz_stream_record", "solved.rec",
            std::string(1, static_cast<char>(QuarnStreamObject->version - 1)) +
                Memory(BinaryFile::Tagged, [&](BinaryFile& f) { stream->StoreClassData(f); }));
    const std::vector<int> pureVersions = fuzz::PureComponentRecordVersions();
    if (pds)
        Put("fuzz_pure_component_record", "dataset.rec",
            std::string(1, fuzz::ChoiceByte(1, PureComponentDataSetObject->version, pureVersions)) +
                Memory(BinaryFile::Tagged, [&](BinaryFile& f) { pds->StoreClassData(f); }));
    // The experiment's newest record follows its base level, as in a case.
    if (pure)
        Put("fuzz_pure_component_record", "experiment.rec",
            std::string(1, fuzz::ChoiceByte(0, PureComponentExperimentObject->version, pureVersions)) +
                Memory(BinaryFile::Tagged, [&](BinaryFile& f) {
                    pure->Experiment::StoreClassData(f);
                    pure->StoreClassData(f);
                }));
}

// The inputs of the readers that take the project's own data files: the
// model files and interaction-parameter databases of "Executable", the PPDS
// fixtures, and a configuration file of the host's keys.
void DataFiles() {
    for (const char* model : {"vapour_pr.xml", "liquid_nrtl.xml", "liquid_unifac.xml"})
        Put("fuzz_model_file", model, Slurp(g_exe + "calvex/models/" + model));
    for (const char* db : {"nrtl.DAT", "pr.DAT"}) Put("fuzz_ip_headers", db, Slurp(g_exe + db));
    Put("fuzz_config_file", "host.cfg",
        "# host configuration\nPath.Executable=" + g_exe + "\nPureCompDataBasePath = comp.dat\n" +
            "IPDataBasePath=" + g_exe + "\nDipprDataBase=source.dat\n\nnot a pair\n");
    const std::string fpc = Source("tests/ppds/data/fpcbank.dat");
    const std::string fmp = Source("tests/ppds/data/fmpbank.dat");
    const std::string casn = Source("tests/ppds/data/casn.cmp");
    // The harnesses split the rest of the input at size * byte / 255.
    const auto at = [](size_t part, size_t whole) {
        return static_cast<char>(whole ? (part * 255 + whole - 1) / whole : 0);
    };
    Put("fuzz_ppds", "bank.bin", std::string(1, at(fpc.size(), fpc.size() + fmp.size())) + fpc + fmp);
    const size_t rest = fpc.size() + fmp.size() + casn.size();
    Put("fuzz_ppds_converter", "bank.bin",
        std::string(1, at(fpc.size(), rest)) + std::string(1, at(fmp.size(), rest - fpc.size())) + fpc + fmp + casn);
}

// A property table of the table's own writer: intensive variables with a
// range, a selected property, notes and a plot data set; no fluid package,
// so no rows. The first byte picks the version the library writes.
void PropertyTables() {
    PropViewerTable table(nullptr, Text("table"));
    table.Specify(VarDescription(Text(":Enum.300")), 2);
    table.Specify(VarDescription(Text(":ExtraData.302")), 3);
    table.Specify(VarDescription(Text(":ExtraData.300")), 100.0);
    table.Specify(VarDescription(Text(":ExtraData.301")), 300.0);
    table.Specify(VarDescription(Text(":Selection.300")), FenwixEnums::Density);
    table.Message(Text("AddProperty Density"));
    table.Specify(VarDescription(Text(":Enum.305.0")), 4);
    table.SpecifyText(VarDescription(Text("Notes.400")), Text("seed"));
    const std::string record =
        Memory(BinaryFile::Tagged, [&](BinaryFile& f) { table.StoreClassData(f); });
    Put("fuzz_property_table_record", "table", std::string(1, static_cast<char>(PropViewTableObject->version - 1)) + record);
}

// The LLV diagram of water, n-hexane and toluene at 101.325 kPa (one
// region of tie lines), and an empty one, as the diagram writes them; the
// package is the third of the full case's package manager.
void LLVDiagrams(plat::TestHost& host) {
    const char* const script =
        "send fpm \"add\"\nobj llv = fpm QnFluidPackage.200.2\n"
        "send llv \"AddId 19\"\nsend llv \"AddId 8\"\nsend llv \"AddId 16\"\n"
        "obj llvsetup = llv COMFPackSetup.100\nsettext llvsetup Name.204 \"Peng-Robinson\"\n"
        "settext llvsetup Name.205 \"Peng-Robinson\"\n";
    const auto record = [](const TernaryLLVTsatDiagram& d) {
        return Memory(BinaryFile::Tagged, [&](BinaryFile& f) { d.StoreClassData(f); });
    };
    Put("fuzz_llv_diagram_record", "empty.rec", record(TernaryLLVTsatDiagram()));
    auto* package = host.RunScriptText(script, "<seeds>") ? dynamic_cast<FluidPackage*>(host.Alias("llv")) : nullptr;
    if (!package) {
        std::fprintf(stderr, "the LLV package was not made\n%s", host.Output().c_str());
        return;
    }
    KovrinFluidFilter filter;
    filter.SetFluidPackage(package, 0);
    TernaryLLVTsatDiagram diagram;
    if (diagram.Execute(&filter, 101.325) < 1) std::fprintf(stderr, "the LLV diagram found no region\n");
    Put("fuzz_llv_diagram_record", "water-hexane-toluene.rec", record(diagram));
}

// The records of the newest versions as their writers write them, each after
// the harness's byte that picks the version the library writes: a package of
// the steam model (its record keeps a copy of its components and models), a
// stream on it whose PV flash failed (the record keeps the reason) and a
// steam table with an enthalpy column (on the basis the record names).
void NewestRecords(plat::TestHost& host) {
    const char* const script = R"(case new
build FluidPackageManager fpm
send fpm "add"
obj st = fpm QnFluidPackage.200.0
send st "AddId 19"
obj setup = st COMFPackSetup.100
settext setup Name.204 "Steam"
settext setup Name.205 "Steam"
build StreamManager sm
attachnew sm QuarnStream.200 "Failed" f
attach f QnFluidPackage.200 st
set f :ExtraData.301.0 1
send f "AcceptComp"
set f :Choice.303 4
set f :Pressure.300.0 50000
set f :VapourFraction.300.0 0.5
feature PropertyTable tab "SteamTable"
attach tab QnFluidPackage.200 st
set tab :Enum.300 1
set tab :ExtraData.302 4
set tab :ExtraData.300 100
set tab :ExtraData.301 400
set tab :ExtraData.310.2.0 1000
set tab :Selection.300 5
send tab "AddProperty H"
set tab :Enum.305.1 1
send tab "Calculate"
)";
    if (!host.RunScriptText(script, "<seeds>")) {
        std::fprintf(stderr, "the newest records were not made\n%s", host.Output().c_str());
        return;
    }
    auto* package = dynamic_cast<FluidPackage*>(host.Alias("st"));
    auto* stream = dynamic_cast<QuarnStream*>(host.Alias("f"));
    auto* table = dynamic_cast<PropViewerTable*>(host.Alias("tab"));
    const auto version = [](const ObjectTypeInfo* type) { return std::string(1, static_cast<char>(type->version - 1)); };
    if (package)
        Put("fuzz_package_record", "steam.rec",
            std::string(1, fuzz::ChoiceByte(0, QnFluidPackageObject->version, fuzz::PackageRecordVersions())) +
                Memory(BinaryFile::Tagged, [&](BinaryFile& f) { package->StoreClassData(f); }));
    if (stream)
        Put("fuzz_stream_record", "failed.rec",
            version(QuarnStreamObject) + Memory(BinaryFile::Tagged, [&](BinaryFile& f) { stream->StoreClassData(f); }));
    if (table)
        Put("fuzz_property_table_record", "steam-table",
            version(PropViewTableObject) + Memory(BinaryFile::Tagged, [&](BinaryFile& f) { table->StoreClassData(f); }));
    host.RunScriptText("case new\n", "<seeds>");
}

// The lines of a host script the host-command harness runs as they are: the
// commands it takes, with the script's aliases changed to the harness's.
std::string HarnessLines(const std::string& script) {
    static const std::map<std::string, std::string> aliases = {
        {"s", "s"},         {"fp", "fp"},       {"fp2", "fp"},   {"list", "list"}, {"setup", "setup"},
        {"setup2", "setup"}, {"fpm", "fpm"},     {"tab", "tab"},  {"pe", "pe"},     {"exp", "fpr"},
        {"ds", "fds"},       {"fit", "pcr"},     {"pds", "pds"},  {"feed", "s2"},   {"twin", "s2"}};
    static const std::set<std::string> commands = {"send",   "set",    "settext", "get",    "gettext", "dims",
                                                   "status", "enum",   "genmsg",  "answer", "expect",  "log"};
    std::istringstream in(script);
    std::string line, out;
    while (std::getline(in, line)) {
        std::vector<std::string> words;
        std::istringstream split(line);
        for (std::string w; split >> w && words.size() < 3;) words.push_back(w);
        if (words.empty() || !commands.count(words[0])) continue;
        // The alias is the second word, or the third after "expect value",
        // "expect text" and "expect enum"; "expect error" and the rest name none.
        const bool expect = words[0] == "expect";
        const size_t at = expect ? 2 : 1;
        const bool named = !(words[0] == "answer" || words[0] == "log" ||
                             (expect && (words.size() < 2 || words[1] == "error" || words[1] == "noerror")));
        if (named) {
            if (words.size() <= at || !aliases.count(words[at])) continue;
            size_t pos = line.find(words[at], line.find(words[at - 1]) + words[at - 1].size());
            line.replace(pos, words[at].size(), aliases.at(words[at]));
        }
        out += line + "\n";
    }
    return out;
}

// Inputs of the host-command harness in its own line format: a byte that
// picks the object, a byte for what is done (0 a command, 1 a message, 2 a
// number, 3 a text), a byte that picks the command or variable, the rest;
// and script lines of the host's language.
void HostCommands() {
    const auto line = [](int object, int mode, int which, const std::string& rest) {
        return std::string{static_cast<char>(object), static_cast<char>(mode), static_cast<char>(which)} + rest +
               "\n";
    };
    // The stream: a temperature, a pressure and a flow set, then its envelope.
    Put("fuzz_host_commands", "stream.txt",
        line(0, 2, 0, "40") + line(0, 2, 1, "700") + line(0, 2, 5, "12.5") + line(0, 0, 1, ""));
    // The table given a range and calculated, then a property added.
    Put("fuzz_host_commands", "table.txt",
        line(5, 2, 0, "2") + line(5, 2, 2, "100") + line(5, 2, 3, "500") + line(5, 2, 4, "5") +
            line(5, 0, 1, "") + line(5, 0, 0, "Density"));
    // The package's model texts and the set-up's models.
    Put("fuzz_host_commands", "setup.txt", line(3, 3, 0, "Peng-Robinson") + line(3, 3, 1, "NRTL") + line(1, 1, 0, "Edit"));
    // Data-set values and the experiments' runs.
    Put("fuzz_host_commands", "experiments.txt",
        line(7, 2, 0, "-42.1") + line(7, 2, 1, "101.325") + line(6, 0, 1, "") + line(9, 2, 0, "700") +
            line(9, 2, 1, "30") + line(9, 2, 2, "0.3") + line(8, 0, 0, ""));
    // Script lines.
    Put("fuzz_host_commands", "script.txt",
        "get s :Temperature.300.0\nsettext fp Name.200 \"Light ends\"\nstatus s\ndims tab :ExtraData.310\n"
        "enum tab :Enum.300\nexpect text tab Status.300 \"Calculated\"\n");
    // A second stream renamed to the first one's name.
    Put("fuzz_host_commands", "names.txt",
        "settext s Name.300.0 \"Feed\"\nsettext s2 Name.300.0 \"Light\"\nsettext s Name.300.0 \"Light\"\n");
    // The e2e scripts of refused inputs, their lines that the harness runs
    // with its own aliases; of indexes beyond their objects, results
    // written, component constants and whole numbers given as fractions; of
    // package names, stream moves, empty views, missing table columns,
    // Henry's constants and held or fitted coefficients.
    for (const char* script :
         {"host-float-to-int-nan", "host-table-property-choice", "host-diagram-pressure-unchecked",
          "host-duplicate-stream-name", "host-silent-inputs", "host-component-constants-unchecked",
          "host-addid-fraction", "host-data-set-point-beyond-count", "host-read-only-texts-silent",
          "host-silent-indexes", "host-table-indexes", "regression-iteration-limit-undocumented",
          "host-package-names", "host-stream-move-loses-composition", "stream-move-component-sets",
          "host-diagram-empty-says-calculated", "table-properties-empty-unsaid", "henry-co2-water-nrtl",
          "host-co2-normal-boiling-point", "pure-held-flags-reset", "pure-antoine-c-not-fitted",
          "stream-standard-liquid-volume"})
        Put("fuzz_host_commands", std::string(script) + ".txt",
            HarnessLines(Source(std::string("tests/e2e/") + script + ".nxs")));
}

// The property tables of the project's scripts in the grid harness's lines:
// the table of every stored object (-20 to 40 C, density) and the steam
// table's set-up (100 to 400 C, enthalpy on its second column's basis).
void GridTables() {
    const auto set = [](const std::string& variable, const std::string& value) {
        for (size_t k = 0; k < fuzz::kGridVariableCount; ++k)
            if (variable == fuzz::kGridVariables[k])
                return std::string(1, '\0') + fuzz::PickByte(k, fuzz::kGridVariableCount) + value + "\n";
        std::fprintf(stderr, "the grid harness has no variable %s\n", variable.c_str());
        return std::string();
    };
    const auto send = [](size_t command, const std::string& argument) {
        return std::string(1, '\1') + fuzz::PickByte(command, fuzz::kGridCommandCount) + argument + "\n";
    };
    Put("fuzz_grid_csv", "density.txt",
        set(":Enum.300", "1") + set(":ExtraData.302", "4") + set(":ExtraData.300", "-20") +
            set(":ExtraData.301", "40") + set(":ExtraData.310.2.0", "400") + set(":ExtraData.310.4.0", "0.4") +
            set(":Selection.300", "4") + send(0, "Density"));
    Put("fuzz_grid_csv", "enthalpy.txt",
        set(":Enum.300", "1") + set(":ExtraData.302", "4") + set(":ExtraData.300", "100") +
            set(":ExtraData.301", "400") + set(":ExtraData.310.2.0", "1000") + set(":Selection.300", "5") +
            send(0, "H") + set(":Enum.305.1", "1"));
}

// The copied component's own values, as the host reads them, in the
// constants harness's lines: every variable set to what it holds, and the
// same with the critical constants moved.
void ComponentConstants(plat::TestHost& host) {
    if (!host.RunScriptText(fuzz::kComponentCaseScript, "<seeds>") || !host.Alias("mine")) {
        std::fprintf(stderr, "the copied component was not made\n%s", host.Output().c_str());
        return;
    }
    const std::vector<plat::HostVariableDescription> variables =
        plat::VariableDescriptionsOf(host.Alias("mine")->TypeInfo());
    std::string all, moved;
    for (size_t k = 0; k < variables.size(); ++k) {
        const plat::HostVariableDescription& d = variables[k];
        host.ClearRecords();
        if (!host.RunScriptText((d.text ? "gettext mine " : "get mine ") + d.path + "\n", "<seeds>")) continue;
        std::string value = host.Output();
        while (!value.empty() && value.back() == '\n') value.pop_back();
        const size_t at = value.rfind(" = ");
        if (at == std::string::npos) continue;
        value = value.substr(at + 3);
        if (d.text && value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // The harness reaches a variable by one byte (never a line break).
        const size_t pick = k == '\n' ? k + variables.size() : k;
        if (value.find('\n') != std::string::npos || pick > 255) continue;
        const std::string head(1, static_cast<char>(pick));
        all += head + value + "\n";
        const double v = std::strtod(value.c_str(), nullptr);
        if (!d.text && v != 0.0 && v != -32767.0 &&
            (d.path.find("Temperature") != std::string::npos || d.path.find("Pressure") != std::string::npos)) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.17g", v * 1.01);
            moved += head + buf + "\n";
        }
    }
    Put("fuzz_component_constants", "as-made.txt", all);
    Put("fuzz_component_constants", "moved.txt", moved);
    host.ClearRecords();
    host.RunScriptText("case new\n", "<seeds>");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds DIR\n");
        return 2;
    }
    g_root = argv[1];
    plat::TestHost host;
    if (!host.Start()) {
        std::fprintf(stderr, "the test host did not start\n%s", host.Output().c_str());
        return 1;
    }
    g_exe = host.ExeDir();
    {
        const std::string path = g_exe + "seed_tokens.txt";
        QnTokenFile out{Text(path)};
        out.Create();
        out.SetExactReals(true);
        out.PutFormatted("IP_76z5d\n2 %d\n", 1);
        out.PutReal(1.5);
        out.PutReal(-32767.0);
        out.PutText(Text("\"a quoted text\""), true);
        out.Close();
        Put("fuzz_token_file", "reals.txt", Slurp(path));  // "I" is odd: exact mode
    }
    Components();
    Databases();
    ForeignBanks();
    ExperimentalData();
    Parameters(host);
    Cases();
    ScriptCases(host);
    FullCase(host);
    DataFiles();
    PropertyTables();
    HostCommands();
    LLVDiagrams(host);
    NewestRecords(host);
    GridTables();
    ComponentConstants(host);
    host.Stop();
    return 0;
}
