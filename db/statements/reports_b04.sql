-- @name qB04TCFunction: a unit's, a block's or all units' notes B04/BCTC into tmpb04tc
-- @rid 150088
SELECT kveth.pb04tc(:pnam, :pqui, :pma_dv2, :pma_dv, :pma_khoi, :pma_bc) as sl

-- @name qB04TCDVFunction: B04/BCTC sent up by intermediate units into tmpb04tc
-- @rid 40088
select * from kveth.PB04TCDV(:PNAM, :PQUI, :PMA_DV2, :PMA_DV, :PMA_KHOI)

-- @name qB04TCTH2Function: consolidated B04/BCTC into tmpb04tc
-- @rid 50088
select * from kveth.PB04TCTH2(:PNAM, :PMA_DV2)

-- @name qC08Function: C08 of a unit, a block or every unit into tmpc08
-- @rid 50094
SELECT * FROM kveth.pc08(:pnam, :pma_dv2, :pma_dv, :pma_khoi)

-- @name qB04NotesLines: the notes lines the function prepared, sub-lines left out, in code order; a customer line is named by its customer's code or name
-- @rid 150088,40088,50088
SELECT ma_ct, stt, sap_xep, ma_kh, ma_hieu,
       CASE loai_lay_kh WHEN '1' THEN ma_kh WHEN '2' THEN ten_kh ELSE ten_hieu END AS ten_hieu,
       so_dau, so_cuoi, cot1, cot2, cot3, cot4, cot5, cot6, cot7, cot8, cot9, tong_cong
  FROM tmpb04tc
 WHERE ma_ct0 IS NULL
 ORDER BY ma_ct COLLATE "C", sap_xep

-- @name qB04AllLines: every notes line the function prepared, sub-lines included (the developers' dump)
-- @rid 150088,40088,50088
SELECT * FROM tmpb04tc ORDER BY ma_ct COLLATE "C", sap_xep

-- @name qB04TCSections: section codes of the unit notes document, in code order
SELECT ma_ct FROM kveth.dmchitieutc2
 WHERE (char_length(ma_ct) < 6 AND left(ma_ct, 1) IN ('3', '4', '5') AND left(ma_ct, 4) <> '3101'
        AND ma_ct NOT IN ('430', '440'))
    OR (char_length(ma_ct) < 3 AND left(ma_ct, 1) IN ('6', '7'))
 ORDER BY ma_ct COLLATE "C"

-- @name qB04TCTHSections: section codes of the consolidated notes document, in code order
SELECT ma_ct FROM kveth.dmmaubctc
 WHERE ma_bc = 'B04TCTH' AND char_length(ma_ct) BETWEEN 2 AND 5 AND left(ma_ct, 1) IN ('3', '4')
   AND ma_ct NOT IN ('430', '440')
 ORDER BY ma_ct COLLATE "C"

-- @name qC08Lines: C08 lines the function prepared that have a code, in code order (the form cuts them into its bands)
-- @rid 50094
SELECT * FROM tmpc08 WHERE ma_hieu IS NOT NULL ORDER BY ma_ct COLLATE "C"
