/*
 * Maps a catalogue id to the form class that serves it and to the settings that make one class act
 * as several reports. The table is built once, on first use, and FindDispatch scans it for the id
 * and hands back a pointer to the row. The caller then reads the row's copy mask, statement
 * overrides and settings. A new report is normally a new row here, and its id must not appear in
 * another row, because the first match wins.
 */
#include "reportdispatch.h"

#include <cstring>

namespace {

// Rows keep bare pointers to their names, so each name needs static storage, as string literals
// have. A temporary string's buffer would dangle once the table is built.
constexpr const char* kTmpF0101Qtx = "qF0101QTXItems";

// Values in a row follow the member order of DispatchRow: ids, form class, copy mask, loaiBc,
// consolidated setting, statement overrides, further settings. They are positional, so a member
// added to the struct in the middle shifts the meaning of the values after it.
std::vector<DispatchRow> buildTable() {
    using C = Consolidated;
    // Copy::S without Title2 and MaBc, for forms that take neither the second title nor the form
    // code from the catalogue.
    const unsigned caption1 = Copy::Caption | Copy::Title1 | Copy::ReportTmp | Copy::ReportTmp2 | Copy::RId;
    // Copy::S without ReportTmp2 and RId but with Xls, so these forms get a workbook template name
    // and no report id from the row.
    const unsigned listing = Copy::Caption | Copy::Title1 | Copy::Title2 | Copy::ReportTmp | Copy::MaBc | Copy::Xls;
    // Ids share a row only when the whole setup is the same. For example, 150080 and 150085 both
    // open TB03ATCFORM but differ in loaiBc (1 and 2) and in pMa_Bc (B03TC and B03ATC), so each
    // has its own row. Names under "hide" are separated by commas without spaces.
    std::vector<DispatchRow> rows = {
        {{20010, 150010, 150012}, "TCDTKForm", Copy::Caption | Copy::Title | Copy::ReportTmp | Copy::RId, 2, C::None, {},
         {{"lLoaiSl", "1"}}},
        {{150011}, "TCDTKForm", Copy::Caption | Copy::Title | Copy::ReportTmp | Copy::RId, 2, C::None,
         {{"pdKetQua", "qCDTK2Function"}},
         {{"lLoaiSl", "1"}}},
        {{40020, 50020, 150030}, "TB01QTFORM", Copy::S, 0, C::None, {}, {}},
        {{40022, 50022, 150032}, "TF0101QTFORM", Copy::S, 0, C::None, {}, {}},
        {{40024, 50024, 150034}, "TF0101QTFORM", Copy::S, 0, C::None,
         {{"pdKetQua", "qF0101QTMLFunction"}}, {}},
        {{40060}, "TB01TCFORM", Copy::S, 3, C::None,
         {{"pdKetQua", "qB01TCDVFunction"}}, {}},
        {{40070}, "TB02TCFORM", Copy::S, 3, C::None,
         {{"pdKetQua", "qB02TCDVFunction"}}, {}},
        {{40080}, "TB03ATCFORM", Copy::S, 3, C::None, {}, {}},
        {{40088}, "TB04TCTHFORM", Copy::S, 3, C::None,
         {{"pKetQua", "qB04TCDVFunction"}}, {}},
        {{40090}, "TB01BSTTFORM", Copy::S, 0, C::None, {}, {}},
        {{50005}, "TCHECK99FORM", Copy::S, 10, C::C, {}, {}},
        {{50060}, "TB01TCFORM", Copy::S, 10, C::C, {{"pdKetQua", "qB01TCTHFunction"}}, {}},
        {{50070}, "TB02TCFORM", Copy::S, 10, C::C, {{"pdKetQua", "qB02TCTHFunction"}}, {}},
        {{50080}, "TB03ATCFORM", Copy::S, 10, C::C, {{"pdKetQua", "qB03BTCTHFunction"}}, {}},
        {{50088}, "TB04TCTHFORM", Copy::S, 10, C::None, {{"pKetQua", "qB04TCTH2Function"}}, {}},
        {{50090}, "TB04ATCFORM", Copy::S, 10, C::C, {}, {}},
        {{50092}, "TB05TCFORM", Copy::S, 10, C::C, {}, {}},
        {{50094}, "TC08FORM", Copy::S, 10, C::CPrime, {}, {}},
        {{50100}, "TB01BSTTFORM", Copy::S, 11, C::C,
         {{"pdKetQua", "qS01BTHFunction"},
          {"pdKetQua2", "qB012BSTTTHFunction"}}, {}},
        {{50105}, "TB01TCFORM", Copy::S, 15, C::C, {{"pdKetQua", "qS02BTHFunction"}}, {}},
        {{50130}, "TDCSL1FORM", caption1, 10, C::None,
         {{"pdKetQua", "qDCSL2Function"}}, {{"lMA_ND", "07"}}},
        {{60110, 60115, 60150, 60166}, "TB0QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None, {}, {}},
        {{60112, 60116, 60152, 60167}, "TB0QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None,
         {{"pdKetQua", "qB0QTP2KTFunction"},
          {"tmp", kTmpF0101Qtx}}, {}},
        {{60140}, "TB014QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None, {}, {}},
        {{60142}, "TB014QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None,
         {{"pdKetQua", "qB014QTP2KTFunction"},
          {"tmp", kTmpF0101Qtx}}, {}},
        {{60160}, "TB018QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None, {}, {}},
        {{60162}, "TB018QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None,
         {{"pdKetQua", "qB018QTP2KTFunction"},
          {"tmp", kTmpF0101Qtx}}, {}},
        {{60170, 60171, 60172, 60174}, "TB0QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None,
         {{"pdKetQua", "qB06BHKTFunction"},
          {"tmp", "qB01QT1Items"}},
         {{"hide", "lbLK,txtMA_LK,txtTen_Lk"}}},
        {{60173}, "TB0QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None,
         {{"pdKetQua", "qB061BH2KTFunction"}, {"tmp", kTmpF0101Qtx}}, {}},
        {{60204, 60206, 60216}, "TF2MUCForm", listing, 0, C::None, {},
         {{"lLoai", "1"}, {"hide", "lbPLP,txtMA_PLP,txtTEN_PLP,lbNKP,txtMA_NKP,txtTen_NKP"}}},
        {{60208}, "TF2MUCForm", listing, 0, C::None, {}, {{"lLoai", "2"}, {"hide", "lbPLP,txtMA_PLP,txtTEN_PLP"}}},
        {{60212}, "TF2MUCForm", listing, 0, C::None, {}, {{"lLoai", "3"}, {"hide", "lbNKP,txtMA_NKP,txtTen_NKP"}}},
        {{150013}, "TCHECK_CDTK2FORM", Copy::Caption | Copy::ReportTmp | Copy::RId, 0, C::None, {}, {}},
        {{150016}, "TTBDQTForm", Copy::N, 0, C::None, {}, {}},
        {{150017}, "TTBDQT5Form", Copy::N, 0, C::None, {}, {}},
        {{150018}, "TTBDQT6Form", Copy::N, 0, C::None, {}, {}},
        {{150019}, "TTBDQT4Form", Copy::N, 0, C::None, {}, {}},
        {{150021}, "TTBDQTB06BHForm", Copy::N, 0, C::None, {}, {}},
        {{150022}, "TTBDQTB061BHForm", Copy::N, 0, C::None, {}, {}},
        {{150023}, "TTBDQTB062BHForm", Copy::N, 0, C::None, {}, {}},
        {{150050}, "TCHECK107FORM", Copy::S, 10, C::C, {}, {}},
        {{150060}, "TB01TCFORM", Copy::S, 0, C::None, {}, {}},
        {{150070}, "TB02TCFORM", Copy::S, 0, C::None, {}, {}},
        {{150080}, "TB03ATCFORM", Copy::S, 1, C::None, {}, {{"pMa_Bc", "B03TC"}}},
        {{150085}, "TB03ATCFORM", Copy::S, 2, C::None, {}, {{"pMa_Bc", "B03ATC"}}},
        {{150088}, "TB04TCFORM", Copy::S, 1, C::None, {}, {}},
        {{150090}, "TB01BSTTFORM", Copy::S, 0, C::None, {}, {}},
        {{150110, 150115, 150150, 150166}, "TB0QTP1FORM", Copy::S | Copy::MauSo, 0, C::None, {}, {}},
        {{150112, 150116, 150152, 150167}, "TB0QTP2FORM", Copy::S | Copy::MauSo, 0, C::None, {}, {}},
        {{150130}, "TB013QTP1FORM", Copy::S | Copy::MauSo, 0, C::None, {}, {}},
        {{150140}, "TB014QTP1FORM", Copy::S | Copy::MauSo, 0, C::None, {}, {}},
        {{150142}, "TB014QTP2FORM", Copy::S | Copy::MauSo, 0, C::None, {}, {}},
        {{150160}, "TB018QTP1FORM", Copy::S | Copy::MauSo, 0, C::None, {}, {}},
        {{150162}, "TB018QTP2FORM", Copy::S | Copy::MauSo, 0, C::None, {}, {}},
        {{150170}, "TB06BHFORM", Copy::S | Copy::MauSo, 0, C::None, {}, {}},
        {{150172}, "TB061BHFORM", Copy::S | Copy::MauSo, 0, C::None, {}, {}},
        {{150174}, "TB062BHFORM", Copy::S | Copy::MauSo, 0, C::None, {}, {}},
        {{150180}, "TB071QTFORM", Copy::S | Copy::MauSo, 0, C::None, {}, {}},
        {{150182}, "TB072QTFORM",
         Copy::Caption | Copy::Title | Copy::ReportTmp | Copy::ReportTmp2 | Copy::MaBc | Copy::MauSo | Copy::RId, 0,
         C::None, {}, {}},
        {{150270}, "TB1TKForm", Copy::Caption | Copy::Title1 | Copy::Title2 | Copy::RId, 0, C::None, {}, {}},
        {{150301}, "TDCP1_2Form", Copy::Caption | Copy::Xls, 0, C::None, {}, {}},
        {{150302}, "TDCP1_2XForm", Copy::Caption | Copy::Xls, 0, C::None, {}, {}},
    };
    // The reconciliation contents 01 to 07, one id each.
    static const char* const contents[] = {"01", "02", "03", "04", "05", "06", "07"};
    // The id and the content code advance together: i = 0 gives 50110 with "01" and i = 6 gives
    // 50116 with "07". The bound 7 must match the length of the contents array. Id 50130 also uses
    // "07", but it has its own row above because it sets loaiBc and replaces a statement.
    for (int i = 0; i < 7; ++i)
        rows.push_back({{50110 + i}, "TDCSL1FORM", caption1, 0, C::None, {}, {{"lMA_ND", contents[i]}}});
    return rows;
}

} // namespace

// Names are compared exactly, including letter case, and the first match is returned. For the row
// of 50130, "lMA_ND" gives "07" while "hide" gives null, so callers must test the result before
// using it as a string.
const char* DispatchRow::setting(const char* name) const {
    for (const DispatchSetting& s : settings)
        if (std::strcmp(s.name, name) == 0)
            return s.value;
    return nullptr;
}

const std::vector<DispatchRow>& ReportDispatchTable() {
    // A function-local static is initialised once, on the first call. The table is const and never
    // rebuilt, so the row pointers from FindDispatch stay valid until the program ends.
    static const std::vector<DispatchRow> table = buildTable();
    return table;
}

// A linear scan over the rows and their ids. For example, 50113 is found in the fourth row added
// by the loop, the TDCSL1FORM row with content "04", and 150014 is in no row and gives null.
const DispatchRow* FindDispatch(int rid) {
    for (const DispatchRow& row : ReportDispatchTable())
        for (int id : row.ids)
            if (id == rid)
                return &row;
    return nullptr;
}
