-- Approval notices: each notice's report function first (it fills the session's temporary tables), then the
-- selects that read them; the B01.x notices fetch part I and part II in two requests.

-- @name qTBDQTP1Function: notice B01.1: part I of B011QT into tmpb01qt1 and tmplkps
-- @rid 150016
select *
from PB0QTP1(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI, :PMA_BC)

-- @name qTBDQT5P1Function: notice B01.8: part I for an other funding source (or all) into tmpb01qt1 and tmplkps
-- @rid 150017
SELECT kveth.pb018qtp1(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, :pma_dt, :pma_bc) as sl

-- @name qTBDQT6P1Function: notice B01.4: part I for a fee item (or all) into tmpb01qt1 and tmplkps
-- @rid 150018
SELECT kveth.pb014qtp1(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, :pma_dt, :pma_bc) as sl

-- @name qTBDQTLineAmounts: notices: the lines' amounts by classification (or the lines) the function prepared
-- @rid 150016,150017,150018,150021,150022
select tmpb01qt1.*, LOAI||KHOAN AS LOAI_KHOAN from tmpb01qt1 order by ma_ct, LOAI, KHOAN

-- @name qTBDQTLines: notices: the part-I lines with their total over all loại, approved and as the unit reported
-- @rid 150016,150017,150018
select ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet
     , sum(case when khoan='000' then tien else cast(0 as numeric(18,0)) end)  as tien
     , sum(case when khoan='000' then tien_dv else cast(0 as numeric(18,0)) end) as tien_dv
    from tmpb01qt1
    group by ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet
    order by 1

-- @name qTBDQTColumns: notices: the part-I columns in the function's order
-- @rid 150016,150017,150018
select * from tmplkps order by ord

-- @name qTBDQTP2Function: notice B01.1: part II of B011QT into TMPF0101QT
-- @rid 150016
select * from PB0QTP2(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI, :PMA_BC)

-- @name qTBDQT5P2Function: notice B01.8: part II for an other funding source (or all) into TMPF0101QT
-- @rid 150017
SELECT kveth.pb018qtp2(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, :pma_dt, :pma_bc) as sl

-- @name qTBDQT6P2Function: notice B01.4: part II for a fee item (or all) into TMPF0101QT
-- @rid 150018
SELECT kveth.pb014qtp2(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, :pma_dt, :pma_bc) as sl

-- @name qTBDQTP2Lines: notices: the part-II rows in report order
-- @rid 150016,150017,150018
select TMPF0101QT.* from TMPF0101QT order by loai, khoan, muc, tieu_muc, tiet

-- @name qTBDQTP2Total: notices: the approved total, from the part-II rows without an item
-- @rid 150016,150017,150018
select SUM(TIEN1_PS) AS TONG_TIEN from TMPF0101QT WHERE MUC IS NULL

-- @name qTBDQT4Function: notice B01.3: its lines into tmpb01qt1
-- @rid 150019
SELECT kveth.pb013qtp1(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi) as sl

-- @name qTBDQT4Lines: notice B01.3: the lines with their totals and their differences from the unit's figures
-- @rid 150019
select TMPB01QT1.*, NANND_DV + NCSND_DV as TONG_SO_DV, NANND + NCSND as TONG_SO, NANND - NANND_DV as LECH_NANND,
       NCSND - NCSND_DV as LECH_NCSND, NANND + NCSND - (NANND_DV + NCSND_DV) as LECH_TONG
from TMPB01QT1
order by MA_CT

-- @name qTBDQT4Difference: notice B01.3: the sum of the differences from the unit's figures
-- @rid 150019
SELECT SUM(ABS(nannd - nannd_dv) + ABS(ncsnd - ncsnd_dv)) AS lech_tong
FROM tmpb01qt1

-- @name qTBDQTB06H1Function: notice B06/BHXH: part I (B06H1) into tmpb01qt1
-- @rid 150021
SELECT kveth.pb06bh(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, 'B06H1') as sl

-- @name qTBDQTB06H2Function: notice B06/BHXH: part II (B06H2) into tmpb01qt1
-- @rid 150021
SELECT kveth.pb06bh(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, 'B06H2') as sl

-- @name qTBDQTB06Total: notice B06/BHXH: the period's and the accumulated amounts of the detail lines of B06H2
-- @rid 150021
select SUM(SO_PS) AS TONG_PS, SUM(SO_LK) AS TONG_LK from tmpb01qt1 where chitiet='C'

-- @name qTBDQTB061Function: notice B06.1/BHXH: part I (B061BH) into tmpb01qt1
-- @rid 150022
SELECT kveth.pb06bh(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, 'B061BH') as sl

-- @name qTBDQTB061P2Function: notice B06.1/BHXH: part II into TMPF0101QT
-- @rid 150022
SELECT kveth.pb061bh2(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi) as sl

-- @name qTBDQTB061P2Lines: notice B06.1/BHXH: the part-II rows, each item's total after its sub-items
-- @rid 150022
SELECT * FROM TMPF0101QT order by muc, tieu_muc, tiet

-- @name qTBDQTB061P2Total: notice B06.1/BHXH: the approved total, from the items' total rows
-- @rid 150022
select SUM(TIEN1_ps) AS TONG_TIEN from TMPF0101QT where tieu_muc is null

-- @name qTBDQTB062Function: notice B06.2/BHXH: its lines (B062BH) into tmpb01qt1
-- @rid 150023
SELECT kveth.pb06bh(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, 'B062BH') as sl

-- @name qTBDQTB062Lines: notice B06.2/BHXH: its lines
-- @rid 150023
select * from tmpb01qt1 order by ma_ct

-- @name qTBDQTB062Total: notice B06.2/BHXH: the approved total, line 35
-- @rid 150023
select SUM(SO_ps) AS TONG_TIEN from TMPB01QT1 where ma_hieu='35'
