-- The check and reconciliation forms, the per-unit listings of the settlement reports, the item listing
-- across units and the part-I/part-II comparisons: the report function first, then the selects of what it
-- prepared, all in one request.

-- @name qCheck99Function: the failed checks of group KT99; its rows are the report
-- @rid 50005
select * from PCHECK99(:PNAM,  :PMA_DV2)

-- @name qCheck107Function: the failed checks of group KT107 into TMPCHECK
-- @rid 150050
select * from PCHECK107(:PNAM,  :PMA_DV2)

-- @name qCheckRows: every failed check the function prepared, by unit and rule
-- @rid 150050
select * from TMPCHECK order by ma_dv, ma_kt

-- @name qCheckUnits: the units that have failed checks, one per code whatever spellings of its name the rows carry
-- @rid 150050
select MA_DV, min(TEN_DV) AS TEN_DV from TMPCHECK GROUP BY 1 ORDER BY 1

-- @name qDcslFunction: one content of the reconciliation of internal transactions into tmpb01tc1
-- @rid 50110,50111,50112,50113,50114,50115,50116
select * from PDCSLBSTT(:PNAM, :PQUI, :PMA_DV2, :PMA_BC)

-- @name qDcsl2Function: internal receivables against payables (consolidated) into tmpb01tc1
-- @rid 50130
select * from kveth.PDCSL2(:PNAM, :PQUI, :PMA_DV2, :PMA_BC)

-- @name qDcslSides: the names of the two sides of a reconciliation content
select TEN_MA1, TEN_MA2 from DMDCSL where MA_HIEU=:PMA_HIEU

-- @name qListingP1Function: part I of a B01.x report per subordinate unit into TMPB01QT1
-- @rid 60110,60115,60150,60166
select * from PB0QTP1KT(:PNAM, :PQUI, :PMA_DV2, :PMA_BC, :PLOAI_KHOAN)

-- @name qListingP2Function: part II of a B01.x report per subordinate unit into TMPF0101QTX
-- @rid 60112,60116,60152,60167
select * from kveth.PB0QTP2KT(:PNAM, :PQUI, :PMA_DV2, :PMA_BC, :PLOAI_KHOAN)

-- @name qListingB06Function: a B06/BHXH family report per subordinate unit into TMPB01QT1
-- @rid 60170,60171,60172,60174
select * from kveth.PB06BHKT(:PNAM, :PQUI, :PMA_DV2, :PMA_BC)

-- @name qListingB061P2Function: part II of B06.1/BHXH per subordinate unit into TMPF0101QTX
-- @rid 60173
select * from kveth.PB061BH2KT(:PNAM, :PQUI, :PMA_DV2)

-- @name qListingB014P1Function: part I of B01.4 per subordinate unit (one fee item or all) into TMPB01QT1
-- @rid 60140
SELECT kveth.pb014qtp1kt(:pnam, :pqui, :pma_dv2, :pma_dt, :ploai_khoan, :pma_bc) as sl

-- @name qListingB014P2Function: part II of B01.4 per subordinate unit (one fee item or all) into TMPF0101QTX
-- @rid 60142
SELECT kveth.pb014qtp2kt(:pnam, :pqui, :pma_dv2, :pma_dt, :ploai_khoan, :pma_bc) as sl

-- @name qListingB018P1Function: part I of B01.8 per subordinate unit (one other source or all) into TMPB01QT1
-- @rid 60160
SELECT kveth.pb018qtp1kt(:pnam, :pqui, :pma_dv2, :pma_dt, :ploai_khoan, :pma_bc) as sl

-- @name qListingB018P2Function: part II of B01.8 per subordinate unit (one other source or all) into TMPF0101QTX
-- @rid 60162
SELECT kveth.pb018qtp2kt(:pnam, :pqui, :pma_dv2, :pma_dt, :ploai_khoan, :pma_bc) as sl

-- @name qListingP1Rows: the part-I listing's rows, by unit and template line
-- @rid 60110,60115,60150,60166,60140,60160
select ma_dt as ma_dv, ten_dt as ten_dv, ma_hieu, ten_hieu, tien as so from TMPB01QT1 order by ma_dt, ma_ct

-- @name qListingB06Rows: the B06/BHXH listing's rows, by unit and template line
-- @rid 60170,60171,60172,60174
select ma_dt as ma_dv, ten_dt as ten_dv, ma_hieu, ten_hieu, so_ps as so from TMPB01QT1 order by ma_dt, ma_ct

-- @name qListingP2Rows: the part-II listing's rows, by unit, item and sub-item (the item's total after them)
-- @rid 60112,60116,60152,60167,60142,60162,60173
select ma_dv, ten_dv, muc, tieu_muc, tien1_ps as so_ps, tien1_lk as so_lk from TMPF0101QTX
order by ma_dv, muc, tieu_muc

-- @name qF2MucRows: one expense item across the subordinate units, with the totals
-- @rid 60204,60206,60208,60212,60216
select MA_BC, MA_DV, TEN_DV, SO_PS, SO_LK, TONG_PS, TONG_LK, RCOUNT
from PBF2MUC(:PMA_DV2, :PNAM, :PQUI, :PLOAI_SL, :PMUCTM, :PMA_NKP, :PMA_BC)

-- @name qDcp12Rows: part I's funds used against the part-II total per unit
-- @rid 150301
select MA_DV, TEN_DV, TIEN1, TIEN2
from PDCP1_2(:PNAM, :PMA_DV2, :PLOAI_BC, :PMA_BC, :PMA_HIEU)

-- @name qDcp12XRows: part I's funds used against the part-II total per unit and fee item or source
-- @rid 150302
select MA_DV, TEN_DV, MA_DT, TEN_DT, TIEN1, TIEN2
from PDCP1_2X(:PNAM, :PMA_DV2, :PLOAI_BC, :PMA_BC, :PMA_HIEU)
