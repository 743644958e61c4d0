#include "regression/SetFileImporter.h"

#include <memory>
#include <string>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "fluidpackage/FluidPackage.h"
#include "nexum/FilePicker.h"
#include "nexum/Messages.h"
#include "regression/FluidPhaseDataSet.h"

namespace {

constexpr int32_t kEmptyInt = -32767;

// The columns after the point weight: temperature, pressure, and how many
// composition arrays (x, then y or x2) the kind gives.
struct Columns {
    bool T, P;
    int arrays;
    bool secondIsX2;
};

Columns ColumnsOf(int32_t type) {
    switch (type) {
        case 0:
        case 10:
            return {true, false, 1, false};
        case 2:
            return {false, true, 1, false};
        case 4:
            return {true, true, 1, false};
        case 5:
            return {false, true, 2, false};
        case 6:
        case 9:
            return {true, false, 2, false};
        case 7:
            return {true, false, 2, true};
        case 8:
            return {true, true, 2, false};
        default:
            return {false, false, 0, false};
    }
}

// Kinds with a constant: a temperature (2, 5) or a pressure (0, 6, 7, 9, 10).
bool HasConstant(int32_t type) {
    return type == 0 || type == 2 || type == 5 || type == 6 || type == 7 || type == 9 || type == 10;
}
bool ConstantIsTemperature(int32_t type) {
    return type == 2 || type == 5;
}

}  // namespace

SetFileImporter::SetFileImporter(FluidPhaseDataSetOwner* experiment) : m_experiment(experiment) {}

SetFileImporter::~SetFileImporter() {
    Close();
}

int32_t SetFileImporter::DataTypeOfSetCode(int code) {
    switch (code) {
        case 1:
            return 0;
        case 2:
            return 2;
        case 3:
            return 4;
        case 4:
            return 5;
        case 5:
            return 6;
        case 6:
            return 7;
        case 7:
            return 8;
        case 10:
            return 9;
        case 11:
            return 13;
        case 12:
            return 10;
        case 13:
            return 11;
        default:
            return kEmptyInt;
    }
}

int32_t SetFileImporter::OFTypeOfCode(int code) {
    static const int32_t table[20] = {kEmptyInt, 10, 12, 15, 8, 1, 11, 9,         14, 6,
                                      13,        7,  4,  3,  2, 5, 0,  kEmptyInt, 16, 17};
    return code >= 0 && code < 20 ? table[code] : kEmptyInt;
}

ComponentList* SetFileImporter::PackageList() const {
    FluidPackage* fp = m_experiment ? m_experiment->GetFluidPackage() : nullptr;
    return fp ? fp->CompList() : nullptr;
}

ComponentList* SetFileImporter::CheckedPackageList() const {
    ComponentList* list = PackageList();
    if (!list) {
        NoticeMsg("NoFluidPackage");
        return nullptr;
    }
    if (list->NC() < 2) {
        NoticeMsg("NeedTwoCompsInFluidPackage");
        return nullptr;
    }
    return list;
}

bool SetFileImporter::Fail(const Token& token) {
    // A file that ends too soon is reported at its last token.
    const bool end = token.kind == Token::EndOfFile;
    NoticeMsg("ErrorReadingFile", end ? m_lastLine : token.line, end ? Text("end of file") : token.text);
    Close();
    return false;
}

bool SetFileImporter::ReadInteger(int* value) {
    const Token t = Next();
    if (t.kind != Token::Number || !t.isInteger || t.ival < INT32_MIN || t.ival > INT32_MAX) return Fail(t);
    *value = static_cast<int>(t.ival);
    m_lastLine = t.line;
    return true;
}

bool SetFileImporter::ReadNumber(double* value) {
    const Token t = Next();
    if (t.kind != Token::Number) return Fail(t);
    *value = t.isInteger ? static_cast<double>(t.ival) : t.rval;
    m_lastLine = t.line;
    return true;
}

bool SetFileImporter::ReadName(Text* name) {
    const Token t = Next();
    if (t.kind != Token::Word && t.kind != Token::String) return Fail(t);
    *name = t.text;
    m_lastLine = t.line;
    return true;
}

bool SetFileImporter::ReadDataSet(reg_info* record) {
    int code = 0;
    if (!ReadInteger(&code)) return false;
    // A code outside the table would leave the set without a kind.
    const int32_t type = DataTypeOfSetCode(code);
    if (type == kEmptyInt) {
        Unget();
        return Fail(Next());
    }
    record->dataType = type;
    if (!ReadName(&record->name)) return false;
    int points = 0;
    if (!ReadInteger(&points)) return false;
    if (points < 1) {
        NoticeMsg("NotEnoughPointsInOstrelSet", record->name, points);
        Close();
        return false;
    }
    // The arrays grow point by point, so a point count the file does not
    // hold costs nothing before the file runs out.
    record->numberOfPoints = 0;
    record->Allocate(m_count);
    int of = 0;
    if (!ReadInteger(&of)) return false;
    const int32_t ofType = OFTypeOfCode(of);
    if (ofType == kEmptyInt) {
        Unget();
        return Fail(Next());
    }
    record->ofType = ofType;
    if (!ReadNumber(&record->setWeight)) return false;
    double constant = reg_info::kEmpty;
    if (HasConstant(type) && !ReadNumber(&constant)) return false;

    const Columns cols = ColumnsOf(type);
    const size_t n = static_cast<size_t>(m_count);
    for (int p = 0; p < points; ++p) {
        double weight = 0.0, T = reg_info::kEmpty, P = reg_info::kEmpty;
        std::vector<double> x(n, reg_info::kEmpty), y(n, reg_info::kEmpty), x2(n, reg_info::kEmpty);
        if (!ReadNumber(&weight)) return false;
        if (cols.T && !ReadNumber(&T)) return false;
        if (cols.P && !ReadNumber(&P)) return false;
        for (int a = 0; a < cols.arrays; ++a) {
            std::vector<double>& v = a == 0 ? x : cols.secondIsX2 ? x2 : y;
            for (size_t k = 0; k + 1 < n; ++k)
                if (!ReadNumber(&v[k])) return false;
        }
        if (HasConstant(type)) (ConstantIsTemperature(type) ? T : P) = constant;
        record->pointWeights.push_back(weight);
        record->T.push_back(T);
        record->P.push_back(P);
        record->HE.push_back(reg_info::kEmpty);
        record->x.push_back(std::move(x));
        record->y.push_back(std::move(y));
        record->x2.push_back(std::move(x2));
        record->numberOfPoints = p + 1;
    }
    return true;
}

bool SetFileImporter::Import() {
    if (!CheckedPackageList()) return false;
    FNPromptStruct prompt;
    prompt.title = FindString("FileSelectionOstrelData");
    prompt.defaultExtension = "set";
    prompt.filters = {{Text("Ostrel Files"), Text("set")}, {FindString("AllFiles"), Text("*")}};
    const FileName chosen = FilePicker::ChooseFileName(prompt);
    if (chosen.IsEmpty()) return false;
    TextTokenFile file(chosen.Directory(), chosen.Name(), Text("set"));
    if (!file.Open(0)) {
        NoticeMsg("ErrorReadingFile", 0, chosen.FullPath());
        return false;
    }
    const bool ok = ImportFrom(&file);
    Close();
    file.Close();
    return ok;
}

bool SetFileImporter::ImportFrom(TokenProvider* source) {
    ComponentList* list = CheckedPackageList();
    if (!list) return false;
    const int nc = static_cast<int>(list->NC());
    m_flags.assign(static_cast<size_t>(nc), 0);
    m_ids.clear();
    m_records.DeleteAll();
    Attach(source);

    int count = 0;
    if (!ReadInteger(&count)) return false;
    if (count < 1) {
        Unget();
        return Fail(Next());
    }
    m_count = count;
    for (int k = 0; k < count; ++k) {
        int id = 0;
        if (!ReadInteger(&id)) return false;
        m_ids.push_back(id);
    }
    for (int32_t id : m_ids) {
        bool found = false;
        for (int j = 0; j < nc; ++j) {
            IndexedComponentInfo* entry = (*list)[j];
            ComponentInfo* c = entry ? entry->GetComponent() : nullptr;
            if (c && c->IdGet() == id) {
                m_flags[static_cast<size_t>(j)] = 1;
                found = true;
            }
        }
        if (!found) {
            NoticeMsg("ComponentNotInFluidPackage", id);
            Close();
            return false;
        }
    }
    // The file's components in the package's order.
    ComponentList flagged;
    for (int j = 0; j < nc; ++j)
        if (m_flags[static_cast<size_t>(j)] == 1) flagged.AddComponent((*list)[j]->GetComponent());

    int sets = 0;
    if (!ReadInteger(&sets)) return false;
    for (int s = 0; s < sets; ++s) {
        auto record = std::make_unique<reg_info>();
        record->source = 2;
        if (!ReadDataSet(record.get())) return false;
        record->NormalizeCompositions();
        record->ReorderComponents(m_ids.data(), &flagged);
        m_records += record.release();
    }
    Close();
    if (auto* receiver = dynamic_cast<RUZDataSetReceiver*>(m_experiment))
        for (int i = 0; i < m_records.Count(); ++i) receiver->AddDataSet(m_records[i], m_flags.data());
    return true;
}
