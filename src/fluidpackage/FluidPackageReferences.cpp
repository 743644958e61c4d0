// Where the interaction parameters of each component pair of a fluid package
// come from: a literature reference from the parameter set's reference file,
// the library's internal database, an estimation method, or nowhere.
//
// A reference file has one line per pair that the set's database holds: the
// two component ids (either order), the names, and the reference between
// square brackets. Lines are read in pieces of at most 499 characters, as a
// 500-character line buffer reads them.
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "components/ComponentInfo.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"
#include "fluidpackage/FluidPackage.h"
#include "nexum/FilePath.h"
#include "nexum/Messages.h"
#include "nexum/TextFile.h"

namespace {

constexpr size_t kLineBuffer = 500;
constexpr int kPiece = 101;
const char kInternalDatabase[] = "Interaction Parameter from Merovance Internal Database";
const char kNotAvailable[] = "Interaction Parameter is not availabe and will be set to zero";

// The host string key that names an entry status below 16.
Text MethodBibKey(int status) {
    if (status == IPMethodUserSpecified) return Text("MethodBibx");
    return Text::Format("MethodBib%d", status);
}

// The set's reference file, looked for beside the set's database and then
// in the "Executable" directory; null when neither opens.
std::unique_ptr<TextFile> OpenReferenceFile(const IPInfo& set) {
    const Text name = set.GetBibliographyName();
    if (name.IsEmpty()) return nullptr;
    std::string dir = set.GetOriginatingDB().str();
    const size_t slash = dir.find_last_of("/\\");
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    for (const Text& path : {Text(dir) + name, BuildFilePath("Executable") + name}) {
        auto file = std::make_unique<TextFile>(TheEmptyText, path);
        if (file->Open(0)) return file;
    }
    return nullptr;
}

// Reads one integer as "%d" does: leading blanks, a sign, digits.
bool ReadInt(const char*& s, long& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE) return false;
    value = v;
    s = end;
    return true;
}

// The reference of the pair (a, b) in either order: the text between the
// first '[' and the last ']' of its line, empty when the line has none.
// False when no line names the pair. The file is read from its beginning.
bool FindReference(TextFile& file, long a, long b, std::string& reference) {
    if (!file.SeekTo(0)) return false;
    Text line;
    while (file.GetLine(line)) {
        const std::string& whole = line.str();
        for (size_t at = 0; at < whole.size() || at == 0; at += kLineBuffer - 1) {
            const std::string piece = whole.substr(at, kLineBuffer - 1);
            const char* s = piece.c_str();
            long first = 0, second = 0;
            if (ReadInt(s, first) && ReadInt(s, second) &&
                ((first == a && second == b) || (first == b && second == a))) {
                const size_t open = piece.find('[');
                const size_t close = piece.rfind(']');
                reference = (open == std::string::npos || close == std::string::npos || close <= open)
                                ? std::string()
                                : piece.substr(open + 1, close - open - 1);
                return true;
            }
            if (whole.empty()) break;
        }
    }
    return false;
}

// A component as the reference list names it: its name, two blanks, its id.
Text Identification(ComponentInfo* c) {
    return c->NameGet(0) + "  " + Text::Format("%ld", c->IdGet());
}

// The source of one pair: a reference (isReference true) or a fixed text.
struct PairSource {
    std::string text;
    bool isReference = false;
};

PairSource SourceOf(const IPInfo& set, TextFile* file, int i, int j, long a, long b) {
    PairSource source;
    const int panes = set.GetVectorLength();
    int status = -1;
    bool same = panes > 0;
    for (int k = 0; k < panes && same; ++k) {
        const int s = set.GetKijStatus(i, j, k);
        if (k == 0) status = s;
        same = s == status;
    }
    if (!same || status >= 16) {
        source.text = kNotAvailable;
    } else if (status == IPMethodDatabase) {
        std::string reference;
        if (file && FindReference(*file, a, b, reference)) {
            source.text = reference;
            source.isReference = true;
        } else {
            source.text = kInternalDatabase;
        }
    } else {
        source.text = FindString(MethodBibKey(status)).str();
    }
    return source;
}

// Visits every pair i < j of the manager's components with its source.
template <class F>
void ForEachPair(ComponentManager* cm, const IPInfo& set, F visit) {
    std::unique_ptr<TextFile> file = OpenReferenceFile(set);
    if (!file) return;
    const int n = cm->ActualNC();
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            ComponentInfo* ci = cm->Comp(i);
            ComponentInfo* cj = cm->Comp(j);
            if (!ci || !cj) continue;
            visit(ci, cj, SourceOf(set, file.get(), i, j, ci->IdGet(), cj->IdGet()));
        }
    }
    file->Close();
}

}  // namespace

void FluidPackage::RenewBibliography() {
    myBibliography.DeleteAll();
    if (!myIPInfo || !myComponentManager) return;
    ForEachPair(myComponentManager, *myIPInfo,
                [this](ComponentInfo* ci, ComponentInfo* cj, const PairSource& s) {
                    myBibliography += new Text(Identification(ci));
                    myBibliography += new Text(Identification(cj));
                    const int length = static_cast<int>(s.text.size());
                    if (!s.isReference || (length >= 1 && length <= kPiece)) {
                        myBibliography += new Text(s.text);
                    } else {
                        // A long reference in two lines: its first hundred characters
                        // and the rest (an empty one gives two empty lines).
                        const size_t cut = std::min<size_t>(kPiece - 1, s.text.size());
                        myBibliography += new Text(s.text.substr(0, cut));
                        myBibliography += new Text(s.text.substr(cut));
                    }
                    myBibliography += new Text(" ");
                });
}

void FluidPackage::RenewSpecBibliography(int set) {
    if (set != 0 && set != 1) return;
    TPointerList<Text>& list = mySpecBibliography[set];
    list.DeleteAll();
    IPInfoList* sets = GetIPInfoList();
    if (!sets || set >= sets->Count() || !(*sets)[set] || !myComponentManager) return;
    ForEachPair(
        myComponentManager, *(*sets)[set],
        [&list](ComponentInfo* ci, ComponentInfo* cj, const PairSource& s) {
            list += new Text(Identification(ci) + "      " + Identification(cj) + "      " + Text(s.text));
        });
}
