-- @name qdNkpChon: detail funding sources of the unit and year that no other group holds; PUSED is the other groups' tokens
SELECT ma_hieu, ten_hieu, chitiet
FROM kveth.dmnkp
WHERE ma_dv2 = :PMA_DV2 AND nam = :PNAM AND chitiet = 'C'
  AND strpos(coalesce(:PUSED, ''), '+' || trim(ma_hieu) || ';') = 0
ORDER BY ma_hieu

-- @name qdLkChon: budget classifications to tick, every row unticked
SELECT dmlk.*, CAST(0 AS integer) AS chk, CAST(0 AS integer) AS chk2
FROM kveth.dmlk
WHERE ma_dv2 = :PMA_DV2 AND nam = :PNAM
ORDER BY ma_hieu

-- @name qdMucChiChon: top-level expense items to tick, every row unticked
SELECT ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chitiet, nhom_tn, CAST(0 AS integer) AS chk
FROM kveth.dmmucchi
WHERE ma_dv2 = :PMA_DV2 AND nam = :PNAM AND ma_hieu1 IS NULL
ORDER BY ma_hieu

-- @name qdMucThuChon: top-level revenue items to tick, every row unticked
SELECT ma_dv2, nam, ma_hieu, ten_hieu, ma_hieu1, chitiet, nhom_tn, CAST(0 AS integer) AS chk
FROM kveth.dmmucthu
WHERE ma_dv2 = :PMA_DV2 AND nam = :PNAM AND ma_hieu1 IS NULL
ORDER BY ma_hieu

-- @name UnitCreateSubordinate: an administrator creates a new subordinate unit: its row in the national unit list (a code not there yet, the working unit as its superior body) and its row in the working unit's catalogue of units of the year, in one request
-- @menu Action18Execute
SELECT kveth.ptaodvcapduoi(:pma_dv2, :pactor, :pnam, :pma_hieu, :pten_hieu, :pten_rg, :pma_khoi,
                           CAST(:ploai_dv AS integer), :pma_sdvsdns, :pma_tinh) AS sl
