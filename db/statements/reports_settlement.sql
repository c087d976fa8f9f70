-- Settlement report forms: the report function first (it fills the session's temporary tables), then the
-- selects that read them, all in one request.

-- @name qB01QTFunction: B01/BCQT amounts and columns into tmpb01qt1 and tmplkps
-- @rid 40020,50020,150030
select * from kveth.pb01qt(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi)

-- @name qB0QTP1Function: part I of a B01.x report or of the B01.1 notice into tmpb01qt1 and tmplkps
-- @rid 150110,150115,150150,150166,150016
select *
from PB0QTP1(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI, :PMA_BC)

-- @name qB014QTP1Function: part I of B01.4 or its notice for a fee item (or all) into tmpb01qt1 and tmplkps
-- @rid 150140,150018
SELECT kveth.pb014qtp1(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, :pma_dt, :pma_bc) as sl

-- @name qB018QTP1Function: part I of B01.8 or its notice for an other funding source (or all) into tmpb01qt1 and tmplkps
-- @rid 150160,150017
SELECT kveth.pb018qtp1(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, :pma_dt, :pma_bc) as sl

-- @name qQtLineAmounts: settlement amounts by line and classification (or by line) the function prepared
-- @rid 40020,50020,150030,150110,150115,150150,150166,150140,150160,150170,150172,150174,150016,150017,150018,150021,150022
select tmpb01qt1.*, LOAI||KHOAN AS LOAI_KHOAN from tmpb01qt1 order by ma_ct, LOAI, KHOAN

-- @name qQtColumns: the columns of a part-I cross-tab, in the function's order
-- @rid 40020,50020,150030,150110,150115,150150,150166,150140,150160,150016,150017,150018
select * from tmplkps order by ord

-- @name qQtLines: the lines of a part-I cross-tab with their total over all classifications
-- @rid 40020,50020,150030,150110,150115,150150,150166,150140,150160
SELECT ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet
     , SUM(CASE WHEN khoan = '000' THEN tien ELSE CAST(0 AS numeric(18, 0)) END) AS tien
FROM tmpb01qt1
GROUP BY ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet
ORDER BY 1

-- @name qB0QTP2Function: part II of a B01.x report or of the B01.1 notice into TMPF0101QT
-- @rid 150112,150116,150152,150167,150016
select * from PB0QTP2(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI, :PMA_BC)

-- @name qB014QTP2Function: part II of B01.4 or its notice for a fee item (or all) into TMPF0101QT
-- @rid 150142,150018
SELECT kveth.pb014qtp2(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, :pma_dt, :pma_bc) as sl

-- @name qB018QTP2Function: part II of B01.8 or its notice for an other funding source (or all) into TMPF0101QT
-- @rid 150162,150017
SELECT kveth.pb018qtp2(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, :pma_dt, :pma_bc) as sl

-- @name qQtP2Lines: part-II rows in report order
-- @rid 150112,150116,150152,150167,150142,150162,150016,150017,150018
select TMPF0101QT.* from TMPF0101QT order by loai, khoan, muc, tieu_muc, tiet

-- @name qQtP2Total: the part-II total, from the rows without an item
-- @rid 150112,150116,150152,150167,150142,150162,150016,150017,150018
select SUM(TIEN1_PS) AS TONG_TIEN from TMPF0101QT WHERE MUC IS NULL

-- @name qF0101QTFunction: F01-01 with the stored line names into TMPF0101QT
-- @rid 40022,50022,150032
SELECT kveth.pf0101qt(:pnam, :pqui, :pma_dv2, :pma_dv, :ptinh_tiet, :pma_khoi) as sl

-- @name qF0101QTMLFunction: F01-01 with the item names of the catalogue into TMPF0101QT
-- @rid 40024,50024,150034
select * from kveth.pf0101qtml(:pnam, :pqui, :pma_dv2, :pma_dv, :ptinh_tiet, :pma_khoi)

-- @name qF0101QTLines: F01-01 rows, totals first, with the line total of the five sources (an empty one is 0)
-- @rid 40022,50022,150032,40024,50024,150034
select TMPF0101QT.*,
       COALESCE(TIEN1_PS, 0) + COALESCE(TIEN2_PS, 0) + COALESCE(TIEN3_PS, 0) + COALESCE(TIEN4_PS, 0)
     + COALESCE(TIEN5_PS, 0) AS TONG_PS
from TMPF0101QT
order by loai_kp nulls first, loai nulls first, khoan nulls first, muc nulls first, tieu_muc nulls first,
         tiet nulls first

-- @name qB013QTP1Function: B01.3 into tmpb01qt1
-- @rid 150130
select *
from PB013QTP1(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI)

-- @name qB013QTP1Lines: the lines of tmpb01qt1 by code (B01.3, the B06.2/BHXH notice)
-- @rid 150130,150023
select *  from tmpb01qt1 order by ma_ct

-- @name qB06BHFunction: a B06/BHXH report of the catalogue's code into tmpb01qt1
-- @rid 150170
select *
from PB06BH(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI, :PMA_BC)

-- @name qB06H2Function: B06/BHXH part II into tmpb01qt1
-- @rid 150170
select *
from PB06BH(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI, 'B06H2')

-- @name qB061BHFunction: B06.1/BHXH part I into tmpb01qt1
-- @rid 150172
select *
from PB06BH(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI, 'B061BH')

-- @name qB062BHFunction: B06.2/BHXH into tmpb01qt1
-- @rid 150174
select *
from PB06BH(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI, 'B062BH')

-- @name qB061BH2Function: B06.1/BHXH part II into TMPF0101QT
-- @rid 150172
select * from PB061BH2(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI)

-- @name qB061BH2Lines: B06.1/BHXH part II rows (report and notice), each item's total after its sub-items
-- @rid 150172,150022
SELECT * FROM TMPF0101QT order by muc, tieu_muc, tiet

-- @name qB071QTFunction: B07 part I into TMPF0271
-- @rid 150180
select * from PB071QT(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI)

-- @name qB071QTLines: B07 part I rows in report order
-- @rid 150180
select TMPF0271.* from TMPF0271 order by loai, khoan, muc, tieu_muc

-- @name qB072QTLines: B07 part II summed per line over the chosen units of the unit catalogue
-- @rid 150182
SELECT MA_MUC, TEN_CT, sum(COT11) as COT11, sum(COT12) as COT12, sum(COT13) as COT13,
sum(COT14) as COT14, sum(COT15) as COT15, sum(COT16) as COT16, sum(COT17) as COT17
from B072QT SL
where SL.QUI = :PQUI
and SL.NAM = :PNAM
and SL.MA_DV2 = :PMA_DV2
and ((MA_DV = :PMA_DV) or (:PMA_DV is null))
and exists(select 1
from DMDV
where DMDV.MA_HIEU = SL.MA_DV
and ((DMDV.MA_KHOI = :PMA_KHOI) or (:PMA_KHOI is null))
and DMDV.MA_DV2 = :PMA_DV2
and DMDV.NAM = :PNAM)

group by 1, 2
ORDER BY 1, 2
