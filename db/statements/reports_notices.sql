-- Approval notices: each notice's report function first (it fills the session's temporary tables), then the
-- selects that read them; the B01.x notices fetch part I and part II in two requests. The statements a notice
-- shares with its settlement report are in reports_settlement.sql, carrying the notice's report id too.

-- @name qTBDQTLines: notices: the part-I lines with their total over all loại, approved and as the unit reported
-- @rid 150016,150017,150018
select ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet
     , sum(case when khoan='000' then tien else cast(0 as numeric(18,0)) end)  as tien
     , sum(case when khoan='000' then tien_dv else cast(0 as numeric(18,0)) end) as tien_dv
    from tmpb01qt1
    group by ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet
    order by 1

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

-- @name qTBDQTB061P2Total: notice B06.1/BHXH: the approved total, from the items' total rows
-- @rid 150022
select SUM(TIEN1_ps) AS TONG_TIEN from TMPF0101QT where tieu_muc is null

-- @name qTBDQTB062Function: notice B06.2/BHXH: its lines (B062BH) into tmpb01qt1
-- @rid 150023
SELECT kveth.pb06bh(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, 'B062BH') as sl

-- @name qTBDQTB062Total: notice B06.2/BHXH: the approved total, line 35
-- @rid 150023
select SUM(SO_ps) AS TONG_TIEN from TMPB01QT1 where ma_hieu='35'
