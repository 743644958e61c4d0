// Where each pair's interaction parameters come from: the reference file of
// the shown set, the internal database, an estimation method, or nowhere.
#include <fstream>
#include <string>

#include "FPHostCase.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"

namespace {

using ReferencesTest = FPHostCase;

std::vector<std::string> Texts(const TPointerList<Text>& list) {
    std::vector<std::string> out;
    for (int k = 0; k < list.Count(); ++k) out.push_back(list[k]->str());
    return out;
}

const char kNotAvailable[] = "Interaction Parameter is not availabe and will be set to zero";
const char kInternal[] = "Interaction Parameter from Merovance Internal Database";

// A set of two panes over the package's components, with its reference file
// in the working directory.
class TestSet {
public:
    TestSet(ComponentManager* cm, const std::string& lines) : set(cm) {
        std::ofstream("testbib.txt") << lines;
        set.Setup("11", "./test.DAT", "test", "testbib.txt");
    }
    void Status(int i, int j, int pane0, int pane1) {
        set.PutKij(i, j, 0, 0.1, static_cast<IPEstimationMethods>(pane0));
        set.PutKij(i, j, 1, 0.1, static_cast<IPEstimationMethods>(pane1));
    }
    IPInfo set;
};

// N-pentane (7), n-decane (12), methane (1), ethane (2): the file names
// 12/7 in the reverse order, the methane pairs are missing before a line
// that is present, one pair's panes differ, one is the user's.
TEST_F(ReferencesTest, PairsFindTheirSourcesInEitherOrder) {
    for (long id : {7L, 12L, 1L, 2L}) ASSERT_TRUE(m_fp->AddComponent(id)) << id;
    ComponentManager* cm = m_fp->GetComponentManager();
    const std::string longRef(130, 'r');
    TestSet t(cm,
              "# references\n"
              "12 7 N-decane / N-pentane [Smith [2001], table 3]\n"
              "not a pair line [ignored]\n"
              "2 12 Ethane / N-decane [" +
                  longRef + "]\n");
    t.Status(0, 1, 9, 9);  // 7/12: in the file as 12 7
    t.Status(0, 2, 9, 9);  // 7/1: status 9, no line
    t.Status(0, 3, 3, 4);  // 7/2: panes differ
    t.Status(1, 2, 8, 8);  // 12/1: the user's
    t.Status(1, 3, 9, 9);  // 12/2: a long reference after the missing ones
    t.Status(2, 3, 20, 20);
    m_fp->SetShownIPInfo(&t.set);
    m_fp->RenewBibliography();
    const std::vector<std::string> b = Texts(m_fp->Bibliography());
    const std::string userText = FindString("MethodBibx").str();
    const std::vector<std::string> expected = {"N-pentane  7",
                                               "N-decane  12",
                                               "Smith [2001], table 3",
                                               " ",
                                               "N-pentane  7",
                                               "Methane  1",
                                               kInternal,
                                               " ",
                                               "N-pentane  7",
                                               "Ethane  2",
                                               kNotAvailable,
                                               " ",
                                               "N-decane  12",
                                               "Methane  1",
                                               userText,
                                               " ",
                                               "N-decane  12",
                                               "Ethane  2",
                                               longRef.substr(0, 100),
                                               longRef.substr(100),
                                               " ",
                                               "Methane  1",
                                               "Ethane  2",
                                               kNotAvailable,
                                               " "};
    EXPECT_EQ(b, expected);
    EXPECT_EQ(userText, "User specified");

    // The set's own order: a pair of 12 and 7 with the larger id first.
    m_fp->SetShownIPInfo(nullptr);
    m_fp->RenewBibliography();
    EXPECT_TRUE(m_fp->Bibliography().Count() == 0);
}

// Fewer than two components give no lines; a set without its reference file
// gives none either.
TEST_F(ReferencesTest, NoPairsOrNoFileGiveAnEmptyList) {
    ASSERT_TRUE(m_fp->AddComponent(1));
    TestSet t(m_fp->GetComponentManager(), "1 2 [x]\n");
    m_fp->SetShownIPInfo(&t.set);
    m_fp->RenewBibliography();
    EXPECT_EQ(m_fp->Bibliography().Count(), 0);
    ASSERT_TRUE(m_fp->AddComponent(2));
    TestSet missing(m_fp->GetComponentManager(), "");
    missing.set.Setup("11", "./test.DAT", "test", "nosuchbib.txt");
    m_fp->SetShownIPInfo(&missing.set);
    m_fp->RenewBibliography();
    EXPECT_EQ(m_fp->Bibliography().Count(), 0);
    m_fp->SetShownIPInfo(nullptr);
}

// Methane/ethane of the "pr" database: the reference of the project's file
// prbib.txt, in the list of the shown set and in the one-line list of the
// component manager's first set.
TEST_F(ReferencesTest, PengRobinsonDatabasePairShowsItsReference) {
    ASSERT_TRUE(m_fp->AddComponent(1));
    ASSERT_TRUE(m_fp->AddComponent(2));
    IPInfo* pr = m_fp->GetComponentManager()->GetIP("pr");
    ASSERT_NE(pr, nullptr);
    m_fp->SetShownIPInfo(pr);
    m_fp->RenewBibliography();
    const char ref[] =
        "ChemSep 8.32 pr.ipd (DECHEMA Knapp et al. compilation); Methane/Ethane T=144.26-283.15 p390";
    EXPECT_EQ(Texts(m_fp->Bibliography()), (std::vector<std::string>{"Methane  1", "Ethane  2", ref, " "}));

    ASSERT_EQ(m_fp->GetComponentManager()->GetIPInfoList()->IndexOf(pr), 0);
    m_fp->RenewSpecBibliography(0);
    EXPECT_EQ(Texts(m_fp->SpecBibliography(0)),
              (std::vector<std::string>{std::string("Methane  1      Ethane  2      ") + ref}));
    // No second set, and no third list.
    m_fp->RenewSpecBibliography(1);
    EXPECT_EQ(m_fp->SpecBibliography(1).Count(), 0);
    m_fp->RenewSpecBibliography(2);
    m_fp->RenewSpecBibliography(-1);
    m_fp->SetShownIPInfo(nullptr);
}

}  // namespace
