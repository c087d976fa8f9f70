-- @name BctcThB03Lines: the consolidating unit's own B03/BCTC-TH lines of the year
-- @menu dxBarButton56Click
SELECT * FROM kveth.b0tcth
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND ma_bc = 'B03TCTH'
ORDER BY ma_ct COLLATE "C"

-- @name BctcThB04Lines: the consolidating unit's own B04/BCTC-TH lines of the year, without the lines kept out of the consolidated notes
-- @menu dxBarButton57Click
SELECT * FROM kveth.b0tcth
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND ma_bc = 'B04TCTH' AND cot_tc IS NULL
ORDER BY ma_ct COLLATE "C"

-- @name BctcThB03Create: makes the missing B03/BCTC-TH lines; ptinh_sl = 1 takes every line's figures again from the units' statements
-- @menu dxBarButton56Click
SELECT kveth.pinsertb03tcth(:pma_dv2, :pnam, :ptinh_sl) AS sl

-- @name BctcThB04Create: makes the missing B04/BCTC-TH lines; ptinh_sl = 1 takes every line's figures again from the units' statements
-- @menu dxBarButton57Click
SELECT kveth.pinsertb04tcth(:pma_dv2, :pnam, :ptinh_sl) AS sl

-- @name BctcThB03Delete: deletes the consolidating unit's B03/BCTC-TH of the year
-- @menu dxBarButton56Click
SELECT kveth.pdelb03tcth(:pma_dv2, :pnam) AS sl

-- @name BctcThB04Delete: deletes the consolidating unit's B04/BCTC-TH of the year
-- @menu dxBarButton57Click
SELECT kveth.pdelb04tcth(:pma_dv2, :pnam) AS sl

-- @table kveth.b0tcth

-- @name BctcDvB01Create: makes the missing lines of an intermediate unit's B01/BCTC-TH of one quarter
-- @menu dxBarButton51Click
SELECT kveth.pinsertb01tcdv(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name BctcDvB02Create: makes the missing lines of an intermediate unit's B02/BCTC-TH of one quarter
-- @menu dxBarButton52Click
SELECT kveth.pinsertb02tcdv(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name BctcDvB03Create: makes the missing lines of an intermediate unit's B03/BCTC-TH of one quarter
-- @menu dxBarButton53Click
SELECT kveth.pinsertb03tcdv(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name BctcDvB04Create: makes the missing lines of an intermediate unit's B04/BCTC-TH of one quarter
-- @menu dxBarButton58Click
SELECT kveth.pinsertb04tcdv(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name BctcDvB01Delete: deletes an intermediate unit's B01/BCTC-TH of one quarter
-- @menu dxBarButton51Click
SELECT kveth.pdelb01tcdv(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name BctcDvB02Delete: deletes an intermediate unit's B02/BCTC-TH of one quarter
-- @menu dxBarButton52Click
SELECT kveth.pdelb02tcdv(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name BctcDvB03Delete: deletes an intermediate unit's B03/BCTC-TH of one quarter
-- @menu dxBarButton53Click
SELECT kveth.pdelb03tcdv(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name BctcDvB04Delete: deletes an intermediate unit's B04/BCTC-TH of one quarter
-- @menu dxBarButton58Click
SELECT kveth.pdelb04tcdv(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name S02BthLines: the S02/BTH worksheet of the year with the remainder after elimination and the template's formula
-- @menu dxBarButton54Click
SELECT s02bth.*, coalesce(s02bth.so_cong, 0) - coalesce(s02bth.so_tru, 0) AS con_lai, m.congthuc AS congthuc_mau
FROM kveth.s02bth
LEFT JOIN kveth.dmmaubctc m ON m.ma_bc = 'S02BTH' AND m.ma_ct = s02bth.ma_ct
WHERE s02bth.ma_dv2 = :pma_dv2 AND s02bth.nam = :pnam
ORDER BY s02bth.ma_ct COLLATE "C"

-- @name S02BthCreate: makes the missing S02/BTH rows of the year from the template
-- @menu dxBarButton54Click
SELECT kveth.pinserts02bth(:pma_dv2, :pnam, :ptinh_sl) AS sl

-- @name S02BthDelete: deletes the S02/BTH worksheet of the year
-- @menu dxBarButton54Click
SELECT kveth.pdels02bth(:pma_dv2, :pnam) AS sl

-- @name S02BthFetch: per worksheet line, the units' sum and the eliminations computed from the stored reports
-- @menu dxBarButton54Click
SELECT * FROM public.pgetsls02bth(:pnam, :pqui, :pma_dv2)

-- @table kveth.s02bth
