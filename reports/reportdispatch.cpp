#include "reportdispatch.h"

#include <cstring>

namespace {

constexpr const char* kTmpF0101Qtx =
    "select ma_dv, ten_dv, muc, tieu_muc, tien1_ps as so_ps, tien1_lk as so_lk from TMPF0101QTX";

std::vector<DispatchRow> buildTable() {
    using C = Consolidated;
    const unsigned caption1 = Copy::Caption | Copy::Title1 | Copy::ReportTmp | Copy::ReportTmp2 | Copy::RId;
    const unsigned listing = Copy::Caption | Copy::Title1 | Copy::Title2 | Copy::ReportTmp | Copy::MaBc | Copy::Xls;
    std::vector<DispatchRow> rows = {
        {{20010, 150010, 150012}, "TCDTKForm", Copy::Caption | Copy::Title | Copy::ReportTmp | Copy::RId, 2, C::None, {},
         {{"lLoaiSl", "1"}}},
        {{150011}, "TCDTKForm", Copy::Caption | Copy::Title | Copy::ReportTmp | Copy::RId, 2, C::None,
         {{"pdKetQua", "select *  from kveth.PCDTK2(:PMA_DV2, :PNAM, :PQUI, :PMA_KHOI, :PMA_DV) PCD  where "
                       "(char_length(PCD.TK) <= (2 + :PBACTK)) order by TRONG_BANG, TK"}},
         {{"lLoaiSl", "1"}}},
        {{40020, 50020, 150030}, "TB01QTFORM", Copy::S, 0, C::None, {}, {}},
        {{40022, 50022, 150032}, "TF0101QTFORM", Copy::S, 0, C::None, {}, {}},
        {{40024, 50024, 150034}, "TF0101QTFORM", Copy::S, 0, C::None,
         {{"pdKetQua", "select * from kveth.pf0101qtml(:pnam, :pqui, :pma_dv2, :pma_dv, :ptinh_tiet, :pma_khoi)"}}, {}},
        {{40060}, "TB01TCFORM", Copy::S, 3, C::None,
         {{"pdKetQua", "select * from kveth.PB01TCDV(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI)"}}, {}},
        {{40070}, "TB02TCFORM", Copy::S, 3, C::None,
         {{"pdKetQua", "select * from kveth.PB02TCDV(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI)"}}, {}},
        {{40080}, "TB03ATCFORM", Copy::S, 3, C::None, {}, {}},
        {{40088}, "TB04TCTHFORM", Copy::S, 3, C::None,
         {{"pKetQua", "select * from kveth.PB04TCDV(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI)"}}, {}},
        {{40090}, "TB01BSTTFORM", Copy::S, 0, C::None, {}, {}},
        {{50005}, "TCHECK99FORM", Copy::S, 10, C::C, {}, {}},
        {{50060}, "TB01TCFORM", Copy::S, 10, C::C, {{"pdKetQua", "select * from kveth.PB01TCTH(:PNAM, :PMA_DV2)"}}, {}},
        {{50070}, "TB02TCFORM", Copy::S, 10, C::C, {{"pdKetQua", "select * from kveth.PB02TCTH(:PNAM, :PMA_DV2)"}}, {}},
        {{50080}, "TB03ATCFORM", Copy::S, 10, C::C, {{"pdKetQua", "select * from kveth.pb03btcth(:PNAM, :PMA_DV2)"}}, {}},
        {{50088}, "TB04TCTHFORM", Copy::S, 10, C::None, {{"pKetQua", "select * from kveth.PB04TCTH2(:PNAM, :PMA_DV2)"}}, {}},
        {{50090}, "TB04ATCFORM", Copy::S, 10, C::C, {}, {}},
        {{50092}, "TB05TCFORM", Copy::S, 10, C::C, {}, {}},
        {{50094}, "TC08FORM", Copy::S, 10, C::CPrime, {}, {}},
        {{50100}, "TB01BSTTFORM", Copy::S, 11, C::C,
         {{"pdKetQua", "select * from kveth.PS01BTH(:PNAM, :PMA_DV2)"},
          {"pdKetQua2", "select * from kveth.PB012BSTTTH(:PNAM, :PMA_DV2)"}}, {}},
        {{50105}, "TB01TCFORM", Copy::S, 15, C::C, {{"pdKetQua", "select * from kveth.PS02BTH(:PNAM, :PMA_DV2)"}}, {}},
        {{50130}, "TDCSL1FORM", caption1, 10, C::None,
         {{"pdKetQua", "select * from kveth.PDCSL2(:PNAM, :PQUI, :PMA_DV2, :PMA_BC)"}}, {{"lMA_ND", "07"}}},
        {{60110, 60115, 60150, 60166}, "TB0QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None, {}, {}},
        {{60112, 60116, 60152, 60167}, "TB0QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None,
         {{"pdKetQua", "select * from kveth.PB0QTP2KT(:PNAM, :PQUI, :PMA_DV2, :PMA_BC, :PLOAI_KHOAN)"},
          {"tmp", kTmpF0101Qtx}}, {}},
        {{60140}, "TB014QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None, {}, {}},
        {{60142}, "TB014QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None,
         {{"pdKetQua", "SELECT kveth.pb014qtp2kt(:pnam, :pqui, :pma_dv2, :pma_dt, :ploai_khoan, :pma_bc) as sl"},
          {"tmp", kTmpF0101Qtx}}, {}},
        {{60160}, "TB018QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None, {}, {}},
        {{60162}, "TB018QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None,
         {{"pdKetQua", "SELECT kveth.pb018qtp2kt(:pnam, :pqui, :pma_dv2, :pma_dt, :ploai_khoan, :pma_bc) as sl"},
          {"tmp", kTmpF0101Qtx}}, {}},
        {{60170, 60171, 60172, 60174}, "TB0QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None,
         {{"pdKetQua", "select * from kveth.PB06BHKT(:PNAM, :PQUI, :PMA_DV2, :PMA_BC)"},
          {"tmp", "select ma_dt as ma_dv, ten_dt as ten_dv, ma_hieu, ten_hieu, so_ps as so from TMPB01QT1"}},
         {{"hide", "lbLK,txtMA_LK,txtTen_Lk"}}},
        {{60173}, "TB0QTP1KTFORM", Copy::S | Copy::MauSo | Copy::Xls, 0, C::None,
         {{"pdKetQua", "select * from kveth.PB061BH2KT(:PNAM, :PQUI, :PMA_DV2)"}, {"tmp", kTmpF0101Qtx}}, {}},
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
    for (int i = 0; i < 7; ++i)
        rows.push_back({{50110 + i}, "TDCSL1FORM", caption1, 0, C::None, {}, {{"lMA_ND", contents[i]}}});
    return rows;
}

} // namespace

const char* DispatchRow::setting(const char* name) const {
    for (const DispatchSetting& s : settings)
        if (std::strcmp(s.name, name) == 0)
            return s.value;
    return nullptr;
}

const std::vector<DispatchRow>& ReportDispatchTable() {
    static const std::vector<DispatchRow> table = buildTable();
    return table;
}

const DispatchRow* FindDispatch(int rid) {
    for (const DispatchRow& row : ReportDispatchTable())
        for (int id : row.ids)
            if (id == rid)
                return &row;
    return nullptr;
}
