-- @name BctcNotesLines: lines of a unit's notes-like statement (B04, B04a, B05) of one year and quarter, with the template's code and formula; lines without a template line are left out
-- @menu dxBarButton55Click,dxBarButton49Click,dxBarButton50Click,KiemTraSL
SELECT b0tc.*, t.ma_hieu AS ma_hieu_mau, t.congthuc AS congthuc_mau
FROM kveth.b0tc
JOIN kveth.dmmaubctc t ON t.ma_bc = b0tc.ma_bc AND t.ma_ct = b0tc.ma_ct
WHERE b0tc.ma_dv2 = :pma_dv2 AND b0tc.nam = :pnam AND b0tc.ma_dv = :pma_dv AND b0tc.qui = :pqui
  AND b0tc.ma_bc = :pma_bc
ORDER BY b0tc.ma_ct COLLATE "C", b0tc.id

-- @name BctcB03bLines: lines of a unit's B03b statement, without the lines its template does not show
-- @menu NhapB03B,dxBarButton48Click
SELECT * FROM kveth.b0tc
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND ma_dv = :pma_dv AND qui = :pqui AND ma_bc = 'B03BTC'
  AND exists (select 1 from kveth.dmmaubctc where dmmaubctc.ma_bc='B03BTC' and dmmaubctc.ma_ct=b0tc.ma_ct
              and (not dmmaubctc.khongin or dmmaubctc.khongin is null))
ORDER BY ma_ct COLLATE "C"

-- @name BctcC08Lines: a unit's C08 lines of the year that sort after 430
-- @menu NhapC08
SELECT * FROM kveth.b0tc
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND ma_dv = :pma_dv AND qui = 0 AND ma_bc = 'C08'
  AND ma_ct > '430' COLLATE "C"
ORDER BY ma_ct COLLATE "C"

-- @name BctcB04Create: makes the missing lines of a unit's B04
-- @menu dxBarButton55Click
SELECT kveth.pinsertb04tc(:pma_dv2, :pnam, :pqui, :pma_dv) as sl

-- @name BctcB04Delete: deletes a unit's B04 of one quarter
-- @menu dxBarButton55Click
SELECT kveth.pdelb04tc(:pma_dv2, :pnam, :pqui, :pma_dv) as sl

-- @name BctcB03bCreate: makes the missing lines of a unit's B03b
-- @menu NhapB03B,dxBarButton48Click
SELECT kveth.pinsertb03btc(:pma_dv2, :pnam, :pqui, :pma_dv) as sl

-- @name BctcB03bDelete: deletes a unit's B03b of one quarter
-- @menu NhapB03B,dxBarButton48Click
SELECT kveth.pdelb03btc(:pma_dv2, :pnam, :pqui, :pma_dv) as sl

-- @name BctcB04aCreate: makes the missing lines of a unit's B04a
-- @menu dxBarButton49Click
SELECT kveth.pinsertb04atc(:pma_dv2, :pnam, :pqui, :pma_dv) as sl

-- @name BctcB04aDelete: deletes a unit's B04a of one quarter
-- @menu dxBarButton49Click
SELECT kveth.pdelb04atc(:pma_dv2, :pnam, :pqui, :pma_dv) as sl

-- @name BctcB05Create: makes the missing lines of a unit's B05
-- @menu dxBarButton50Click
SELECT kveth.pinsertb05tc(:pma_dv2, :pnam, :pqui, :pma_dv) as sl

-- @name BctcB05Delete: deletes a unit's B05 of one quarter
-- @menu dxBarButton50Click
SELECT kveth.pdelb05tc(:pma_dv2, :pnam, :pqui, :pma_dv) as sl

-- @name BctcC08Create: makes the missing lines of a unit's C08 of the year
-- @menu NhapC08
SELECT kveth.pinsertc08(:pma_dv2, :pnam, :pma_dv) as sl

-- @name BctcC08Delete: deletes a unit's C08 of the year, every quarter
-- @menu NhapC08
SELECT kveth.pdelc08(:pma_dv2, :pnam, :pma_dv) as sl

-- @name BctcB03bFill: derives a unit's B03b amounts from its other reports into tmpb01tc1
-- @menu NhapB03B,dxBarButton48Click
SELECT * FROM kveth.pb03b2tc(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi)

-- @name BctcB03bFetched: the derived B03b amounts of the request
-- @menu NhapB03B,dxBarButton48Click
SELECT ma_ct, ma_hieu, so_dau, so_cuoi FROM tmpb01tc1 ORDER BY ma_ct

-- @name BctcB05Fill: derives a unit's B05 columns from its trial balance into tmpb05tc
-- @menu dxBarButton50Click
SELECT * from kveth.playb05tc(:pma_dv2, :pnam, :pma_dv)

-- @name BctcB05Fetched: the derived B05 columns of the request
-- @menu dxBarButton50Click
select * from tmpb05tc order by ma_ct
