-- @name BctcLines: lines of a unit's B01 or B02 statement of one year and quarter
-- @menu dxBarButton43Click,dxBarButton44Click,dxBarButton51Click,dxBarButton52Click,dxBarButton53Click,dxBarButton58Click,KiemTraSL
SELECT * FROM kveth.b0tc
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND ma_dv = :pma_dv AND qui = :pqui AND ma_bc = :pma_bc
ORDER BY ma_ct COLLATE "C"

-- @name BctcB03Lines: lines of a unit's B03a statement, without the lines its template does not show
-- @menu dxBarButton45Click,KiemTraSL
SELECT * FROM kveth.b0tc
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND ma_dv = :pma_dv AND qui = :pqui AND ma_bc = 'B03TC'
  AND exists (select 1 from kveth.dmmaubctc where dmmaubctc.ma_bc='B03TC' and dmmaubctc.ma_ct=b0tc.ma_ct
              and (not dmmaubctc.khongin or dmmaubctc.khongin is null))
ORDER BY ma_ct COLLATE "C"

-- @name BctcList: stored statements of one report: quarter, unit and unit name
-- @menu dxBarButton43Click,dxBarButton44Click,dxBarButton45Click,NhapB03B,dxBarButton48Click,dxBarButton55Click,dxBarButton49Click,dxBarButton50Click,NhapC08,dxBarButton51Click,dxBarButton52Click,dxBarButton53Click,dxBarButton58Click
SELECT b0tc.qui, b0tc.ma_dv, dmdv.ten_hieu AS ten_dv
FROM kveth.b0tc
LEFT JOIN kveth.dmdv ON b0tc.ma_dv2 = dmdv.ma_dv2 AND b0tc.nam = dmdv.nam AND b0tc.ma_dv = dmdv.ma_hieu
WHERE b0tc.ma_dv2 = :pma_dv2 AND b0tc.nam = :pnam AND b0tc.ma_bc = :pma_bc
GROUP BY 1, 2, 3
ORDER BY 1, b0tc.ma_dv COLLATE "C"

-- @name BctcB01Create: makes the missing lines of a unit's B01
-- @menu dxBarButton43Click
SELECT kveth.pinsertb01tc(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name BctcB02Create: makes the missing lines of a unit's B02
-- @menu dxBarButton44Click
SELECT kveth.pinsertb02tc(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name BctcB03Create: makes the missing lines of a unit's B03a
-- @menu dxBarButton45Click
SELECT kveth.pinsertb03tc(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name BctcB01Delete: deletes a unit's statement of the year, every quarter
-- @menu dxBarButton43Click
SELECT kveth.pdelb0tc(:pma_dv2, :pnam, :pma_dv, :pma_bc) AS sl

-- @name BctcB02Delete: deletes a unit's B02 of one quarter
-- @menu dxBarButton44Click
SELECT kveth.pdelb02tc(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name BctcB03Delete: deletes a unit's B03a of one quarter
-- @menu dxBarButton45Click
SELECT kveth.pdelb03tc(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @table kveth.b0tc

-- @name CdtkLines: a unit's trial balance of one quarter, grouped in and off the balance sheet
-- @menu act1Execute
SELECT CASE WHEN dmtk.trong_bang = 1 THEN '01 - Tài khoản trong bảng' ELSE '02- Tài khoản ngoài bảng' END AS loai_tk,
       cdtk.tk, cdtk.du_no1, cdtk.du_co1, cdtk.ps_no, cdtk.ps_co, cdtk.lk_no, cdtk.lk_co,
       cdtk.ma_dv, cdtk.qui, cdtk.nam, cdtk.ma_dv2, id
FROM kveth.cdtk
LEFT OUTER JOIN kveth.dmtk ON (cdtk.ma_dv2 = dmtk.ma_dv2 AND cdtk.nam = dmtk.nam AND cdtk.tk = dmtk.ma_hieu
                               and dmtk.loai_tk='C')
WHERE cdtk.ma_dv2 = :PMA_DV2 AND cdtk.ma_dv = :PMA_DV AND cdtk.nam = :PNAM AND cdtk.qui = :PQUI
ORDER BY 1, cdtk.tk COLLATE "C"

-- @name CdtkCreate: makes the missing trial-balance rows of a unit's quarter
-- @menu act1Execute
SELECT kveth.pinsertcdtk(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name CdtkDelete: deletes a unit's trial balance of one quarter
-- @menu act1Execute
SELECT kveth.pdelcdtk(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name CdtkList: stored trial balances: quarter, unit and unit name
-- @menu act1Execute
select cdtk.qui, cdtk.ma_dv, dmdv.ten_hieu as ten_dv
from kveth.cdtk left join kveth.dmdv on cdtk.ma_dv2=dmdv.ma_dv2 and cdtk.ma_dv = dmdv.ma_hieu and cdtk.nam=dmdv.nam
where cdtk.ma_dv2 =:pma_dv2 and cdtk.nam = :pnam
group by 1, 2, 3 order by 1, cdtk.ma_dv COLLATE "C"

-- @table kveth.cdtk
