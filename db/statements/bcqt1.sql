-- The settlement reports keyed in per subordinate unit: parts I and II of the B01.x reports and B01.3.

-- @name QtPivotLines: template lines of a part-I settlement report, with the two row totals the editor keeps
SELECT ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet, congthuc, CAST(0 AS numeric(18, 0)) AS tong,
       CAST(0 AS numeric(18, 0)) AS tong_dv
FROM kveth.dmmaubc_d
WHERE ma_bc = :pma_bc
ORDER BY ma_ct COLLATE "C"

-- @name QtClassifications: budget classifications of the working unit and year, each with a tick starting clear
SELECT dmlk.*, CAST(0 AS integer) AS chk
FROM kveth.dmlk
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam
ORDER BY ma_hieu COLLATE "C"

-- @name QtNewIds: as many new row ids as asked for, in one request
SELECT nextval('kveth.g_id') AS id FROM generate_series(1, CAST(:pn AS integer))

-- @name B0qtp1Stored: stored part-I rows of a unit's B01.x report of one period
-- @menu dxBarButton63Click,dxBarButton83Click,dxBarButton69Click,vB015a1Click,dxBarButton81Click,vB019a1Click
SELECT *
FROM kveth.b0qtp1
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND qui = :pqui AND ma_dv = :pma_dv AND ma_bc = :pma_bc
ORDER BY ma_ct COLLATE "C", loai_khoan COLLATE "C"

-- @name B014qtp1Stored: stored part-I rows of a unit's B01.4 of one period and fee item
-- @menu dxBarButton67Click,vB014a1Click
SELECT *
FROM kveth.b014qtp1
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND qui = :pqui AND ma_dv = :pma_dv AND ma_dt = :pma_dt
  AND ma_bc = :pma_bc
ORDER BY ma_ct COLLATE "C", loai_khoan COLLATE "C"

-- @name B018qtp1Stored: stored part-I rows of a unit's B01.8 of one period and other funding source
-- @menu dxBarButton71Click,vB018a1Click
SELECT *
FROM kveth.b018qtp1
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND qui = :pqui AND ma_dv = :pma_dv AND ma_dt = :pma_dt
  AND ma_bc = :pma_bc
ORDER BY ma_ct COLLATE "C", loai_khoan COLLATE "C"

-- @name B0qtp1Sums: cumulative amounts of B01.1a: per receiving line (ma_lk), the year's sums of the line its ma_nam names and the previous quarter of the line that names it in ma_truoc
-- @menu dxBarButton83Click
-- At quarter 0 a line and classification counts the year once: the year's own figure where the unit stored one,
-- otherwise its quarters.
WITH f11 AS (SELECT b.loai_khoan, b.ma_ct, b.ma_bc, b.qui, b.tien, b.tien_dv,
                    bool_or(b.qui = 0 AND num_nonnulls(b.tien, b.tien_dv) > 0)
                        OVER (PARTITION BY b.ma_ct, b.loai_khoan) AS year_stored
             FROM kveth.b0qtp1 b
             WHERE b.ma_dv2 = :pma_dv2 AND b.nam = :pnam AND b.ma_dv = :pma_dv AND b.ma_bc = :pma_bc),
     sl AS (SELECT f11.loai_khoan, f11.ma_ct, mf15.ma_ct AS ma_lk, SUM(f11.tien) AS tien,
                   SUM(f11.tien_dv) AS tien_dv
            FROM f11, kveth.dmmaubc_d mf15
            WHERE CASE WHEN CAST(:pqui AS integer) = 0 THEN (f11.qui = 0) = f11.year_stored
                       ELSE f11.qui BETWEEN 1 AND CAST(:pqui AS integer) END
              AND f11.ma_bc = mf15.ma_bc AND f11.ma_ct = mf15.ma_nam AND mf15.ma_ps IS NOT NULL
            GROUP BY 3, 1, 2
            UNION ALL
            SELECT f11.loai_khoan, f11.ma_ct, mf15.ma_truoc AS ma_lk, SUM(f11.tien) AS tien,
                   SUM(f11.tien_dv) AS tien_dv
            FROM f11, kveth.dmmaubc_d mf15
            WHERE f11.qui = CAST(:pqui AS integer) - 1 AND CAST(:pqui AS integer) > 1
              AND f11.ma_bc = mf15.ma_bc AND f11.ma_ct = mf15.ma_ct AND mf15.ma_truoc IS NOT NULL
            GROUP BY 3, 1, 2)
SELECT *
FROM sl
ORDER BY ma_lk COLLATE "C", ma_ct COLLATE "C", loai_khoan COLLATE "C"

-- @name B0qtp1Delete: deletes a unit's part I of a B01.x report of one period
-- @menu dxBarButton63Click,dxBarButton83Click,dxBarButton69Click,vB015a1Click,dxBarButton81Click,vB019a1Click
SELECT kveth.pdelb0qtp1(:pma_dv2, :pnam, :pqui, :pma_dv, :pma_bc) AS sl

-- @name B014qtp1Delete: deletes a unit's part I of B01.4 of one period and fee item
-- @menu dxBarButton67Click,vB014a1Click
SELECT kveth.pdelb014qtp1(:pma_dv2, :pnam, :pqui, :pma_dv, :pma_dt, :pma_bc) AS sl

-- @name B018qtp1Delete: deletes a unit's part I of B01.8 of one period and other funding source
-- @menu dxBarButton71Click,vB018a1Click
SELECT kveth.pdelb018qtp1(:pma_dv2, :pnam, :pqui, :pma_dv, :pma_dt, :pma_bc) AS sl

-- @name B0qtp1List: stored part I of a B01.x report: quarter, unit and unit name
-- @menu dxBarButton63Click,dxBarButton83Click,dxBarButton69Click,vB015a1Click,dxBarButton81Click,vB019a1Click
SELECT b0qtp1.qui, b0qtp1.ma_dv, dmdv.ten_hieu AS ten_dv
FROM kveth.b0qtp1
LEFT JOIN kveth.dmdv ON b0qtp1.ma_dv2 = dmdv.ma_dv2 AND b0qtp1.nam = dmdv.nam AND b0qtp1.ma_dv = dmdv.ma_hieu
WHERE b0qtp1.ma_dv2 = :pma_dv2 AND b0qtp1.nam = :pnam AND b0qtp1.ma_bc = :pma_bc
GROUP BY 1, 2, 3
ORDER BY b0qtp1.qui, b0qtp1.ma_dv COLLATE "C"

-- @name B014qtp1List: stored part I of B01.4: quarter, unit, fee item and their names
-- @menu dxBarButton67Click,vB014a1Click
SELECT b014qtp1.qui, b014qtp1.ma_dv, dmdv.ten_hieu AS ten_dv, b014qtp1.ma_dt, dmmucthu.ten_hieu AS ten_dt
FROM kveth.b014qtp1
LEFT JOIN kveth.dmdv
       ON b014qtp1.ma_dv2 = dmdv.ma_dv2 AND b014qtp1.nam = dmdv.nam AND b014qtp1.ma_dv = dmdv.ma_hieu
LEFT JOIN kveth.dmmucthu
       ON b014qtp1.ma_dv2 = dmmucthu.ma_dv2 AND b014qtp1.nam = dmmucthu.nam AND b014qtp1.ma_dt = dmmucthu.ma_hieu
WHERE b014qtp1.ma_dv2 = :pma_dv2 AND b014qtp1.nam = :pnam AND b014qtp1.ma_bc = :pma_bc
GROUP BY 1, 2, 3, 4, 5
ORDER BY b014qtp1.qui, b014qtp1.ma_dv COLLATE "C", b014qtp1.ma_dt COLLATE "C"

-- @name B018qtp1List: stored part I of B01.8: quarter, unit, other funding source and their names
-- @menu dxBarButton71Click,vB018a1Click
SELECT b018qtp1.qui, b018qtp1.ma_dv, dmdv.ten_hieu AS ten_dv, b018qtp1.ma_dt, dmnkpk.ten_hieu AS ten_dt
FROM kveth.b018qtp1
LEFT JOIN kveth.dmdv
       ON b018qtp1.ma_dv2 = dmdv.ma_dv2 AND b018qtp1.nam = dmdv.nam AND b018qtp1.ma_dv = dmdv.ma_hieu
LEFT JOIN kveth.dmnkpk
       ON b018qtp1.ma_dv2 = dmnkpk.ma_dv2 AND b018qtp1.nam = dmnkpk.nam AND b018qtp1.ma_dt = dmnkpk.ma_hieu
WHERE b018qtp1.ma_dv2 = :pma_dv2 AND b018qtp1.nam = :pnam AND b018qtp1.ma_bc = :pma_bc
GROUP BY 1, 2, 3, 4, 5
ORDER BY b018qtp1.qui, b018qtp1.ma_dv COLLATE "C", b018qtp1.ma_dt COLLATE "C"

-- @name B013qtp1Create: makes the missing B01.3 lines of a unit's period
-- @menu dxBarButton80Click
SELECT kveth.pinsertb013qtp1(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name B013qtp1Delete: deletes a unit's B01.3 of one period
-- @menu dxBarButton80Click
SELECT kveth.pdelb013qtp1(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name B013qtp1Lines: a unit's B01.3 lines of one period; the two totals are filled by the editor
-- @menu dxBarButton80Click
SELECT b013qtp1.*, CAST(NULL AS numeric(20, 2)) AS tong_so_dv, CAST(NULL AS numeric(20, 2)) AS tong_so
FROM kveth.b013qtp1
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND qui = :pqui AND ma_dv = :pma_dv
ORDER BY ma_ct COLLATE "C"

-- @name B013qtp1List: stored B01.3 reports: quarter, unit and unit name
-- @menu dxBarButton80Click
SELECT b013qtp1.qui, b013qtp1.ma_dv, dmdv.ten_hieu AS ten_dv
FROM kveth.b013qtp1
LEFT JOIN kveth.dmdv ON b013qtp1.ma_dv2 = dmdv.ma_dv2 AND b013qtp1.nam = dmdv.nam AND b013qtp1.ma_dv = dmdv.ma_hieu
WHERE b013qtp1.ma_dv2 = :pma_dv2 AND b013qtp1.nam = :pnam
GROUP BY 1, 2, 3
ORDER BY b013qtp1.qui, b013qtp1.ma_dv COLLATE "C"

-- @name B0qtp2Lines: part-II rows of a unit's B01.x report of one period, each item's heading first
-- @menu dxBarButton64Click,dxBarButton84Click,dxBarButton70Click,vB015a2Click,dxBarButton82Click,vB019a2Click
SELECT *
FROM kveth.b0qtp2
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND qui = :pqui AND ma_dv = :pma_dv AND ma_bc = :pma_bc
ORDER BY khoan COLLATE "C", muc COLLATE "C", tieu_muc COLLATE "C" NULLS FIRST, tiet COLLATE "C"

-- @name B014qtp2Lines: part-II rows of a unit's B01.4 of one period and fee item
-- @menu dxBarButton68Click,vB014a2Click
SELECT *
FROM kveth.b014qtp2
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND qui = :pqui AND ma_dv = :pma_dv AND ma_dt = :pma_dt
  AND ma_bc = :pma_bc
ORDER BY khoan COLLATE "C", muc COLLATE "C", tieu_muc COLLATE "C" NULLS FIRST, tiet COLLATE "C"

-- @name B018qtp2Lines: part-II rows of a unit's B01.8 of one period and other funding source
-- @menu dxBarButton72Click,vB018a2Click
SELECT *
FROM kveth.b018qtp2
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND qui = :pqui AND ma_dv = :pma_dv AND ma_dt = :pma_dt
  AND ma_bc = :pma_bc
ORDER BY khoan COLLATE "C", muc COLLATE "C", tieu_muc COLLATE "C" NULLS FIRST, tiet COLLATE "C"

-- @name B0qtp2Create: makes the missing part-II rows of a classification and an item (every ticked item when none)
-- @menu dxBarButton64Click,dxBarButton84Click,dxBarButton70Click,vB015a2Click,dxBarButton82Click,vB019a2Click
SELECT kveth.pinsertb0qtp2(:pma_dv2, :pnam, :pqui, :pma_dv, :pma_bc, :ploai, :pkhoan, :pmuc) AS sl

-- @name B014qtp2Create: the same for one fee item of B01.4
-- @menu dxBarButton68Click,vB014a2Click
SELECT kveth.pinsertb014qtp2(:pma_dv2, :pnam, :pqui, :pma_dv, :pma_dt, :ploai, :pkhoan, :pmuc, :pma_bc) AS sl

-- @name B018qtp2Create: the same for one other funding source of B01.8
-- @menu dxBarButton72Click,vB018a2Click
SELECT kveth.pinsertb018qtp2(:pma_dv2, :pnam, :pqui, :pma_dv, :pma_dt, :ploai, :pkhoan, :pmuc, :pma_bc) AS sl

-- @name B0qtp2InsertItems: makes the part-II rows of every pair of ticked classification (plk, ";"-separated) and item (pmuc), in one statement
-- @menu dxBarButton64Click,dxBarButton84Click,dxBarButton70Click,vB015a2Click,dxBarButton82Click,vB019a2Click
SELECT count(kveth.pinsertb0qtp2(:pma_dv2, :pnam, :pqui, :pma_dv, :pma_bc, substr(lk.code, 1, 3),
                                 substr(lk.code, 4, 3), muc.code)) AS sl
FROM unnest(string_to_array(:plk, ';')) WITH ORDINALITY AS lk(code, n)
CROSS JOIN unnest(string_to_array(:pmuc, ';')) WITH ORDINALITY AS muc(code, m)

-- @name B014qtp2InsertItems: the same for one fee item of B01.4
-- @menu dxBarButton68Click,vB014a2Click
SELECT count(kveth.pinsertb014qtp2(:pma_dv2, :pnam, :pqui, :pma_dv, :pma_dt, substr(lk.code, 1, 3),
                                   substr(lk.code, 4, 3), muc.code, :pma_bc)) AS sl
FROM unnest(string_to_array(:plk, ';')) WITH ORDINALITY AS lk(code, n)
CROSS JOIN unnest(string_to_array(:pmuc, ';')) WITH ORDINALITY AS muc(code, m)

-- @name B018qtp2InsertItems: the same for one other funding source of B01.8
-- @menu dxBarButton72Click,vB018a2Click
SELECT count(kveth.pinsertb018qtp2(:pma_dv2, :pnam, :pqui, :pma_dv, :pma_dt, substr(lk.code, 1, 3),
                                   substr(lk.code, 4, 3), muc.code, :pma_bc)) AS sl
FROM unnest(string_to_array(:plk, ';')) WITH ORDINALITY AS lk(code, n)
CROSS JOIN unnest(string_to_array(:pmuc, ';')) WITH ORDINALITY AS muc(code, m)

-- @name B0qtp2Delete: deletes a unit's part II of a B01.x report of one period
-- @menu dxBarButton64Click,dxBarButton84Click,dxBarButton70Click,vB015a2Click,dxBarButton82Click,vB019a2Click
SELECT kveth.pdelb0qtp2(:pma_dv2, :pnam, :pqui, :pma_dv, :pma_bc) AS sl

-- @name B014qtp2Delete: deletes a unit's part II of B01.4 of one period and fee item
-- @menu dxBarButton68Click,vB014a2Click
SELECT kveth.pdelb014qtp2(:pma_dv2, :pnam, :pqui, :pma_dv, :pma_dt, :pma_bc) AS sl

-- @name B018qtp2Delete: deletes a unit's part II of B01.8 of one period and other funding source
-- @menu dxBarButton72Click,vB018a2Click
SELECT kveth.pdelb018qtp2(:pma_dv2, :pnam, :pqui, :pma_dv, :pma_dt, :pma_bc) AS sl

-- @name B0qtp2PriorSums: B01.1a part II: per classification and item, the amounts of the year's quarters before this one
-- @menu dxBarButton84Click
SELECT loai_khoan, ma_muc, SUM(tong_ps) AS tong_ps
FROM kveth.b0qtp2
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND qui < CAST(:pqui AS integer) AND qui <> 0 AND ma_dv = :pma_dv
  AND ma_bc = :pma_bc
GROUP BY 1, 2
ORDER BY loai_khoan COLLATE "C", ma_muc COLLATE "C"

-- @name B0qtp2List: stored part II of a B01.x report: quarter, unit and unit name
-- @menu dxBarButton64Click,dxBarButton84Click,dxBarButton70Click,vB015a2Click,dxBarButton82Click,vB019a2Click
SELECT b0qtp2.qui, b0qtp2.ma_dv, dmdv.ten_hieu AS ten_dv
FROM kveth.b0qtp2
LEFT JOIN kveth.dmdv ON b0qtp2.ma_dv2 = dmdv.ma_dv2 AND b0qtp2.nam = dmdv.nam AND b0qtp2.ma_dv = dmdv.ma_hieu
WHERE b0qtp2.ma_dv2 = :pma_dv2 AND b0qtp2.nam = :pnam AND b0qtp2.ma_bc = :pma_bc
GROUP BY 1, 2, 3
ORDER BY b0qtp2.qui, b0qtp2.ma_dv COLLATE "C"

-- @name B014qtp2List: stored part II of B01.4: quarter, unit, fee item and their names
-- @menu dxBarButton68Click,vB014a2Click
SELECT b014qtp2.qui, b014qtp2.ma_dv, dmdv.ten_hieu AS ten_dv, b014qtp2.ma_dt, dmmucthu.ten_hieu AS ten_dt
FROM kveth.b014qtp2
LEFT JOIN kveth.dmdv
       ON b014qtp2.ma_dv2 = dmdv.ma_dv2 AND b014qtp2.nam = dmdv.nam AND b014qtp2.ma_dv = dmdv.ma_hieu
LEFT JOIN kveth.dmmucthu
       ON b014qtp2.ma_dv2 = dmmucthu.ma_dv2 AND b014qtp2.nam = dmmucthu.nam AND b014qtp2.ma_dt = dmmucthu.ma_hieu
WHERE b014qtp2.ma_dv2 = :pma_dv2 AND b014qtp2.nam = :pnam AND b014qtp2.ma_bc = :pma_bc
GROUP BY 1, 2, 3, 4, 5
ORDER BY b014qtp2.qui, b014qtp2.ma_dv COLLATE "C", b014qtp2.ma_dt COLLATE "C"

-- @name B018qtp2List: stored part II of B01.8: quarter, unit, other funding source and their names
-- @menu dxBarButton72Click,vB018a2Click
SELECT b018qtp2.qui, b018qtp2.ma_dv, dmdv.ten_hieu AS ten_dv, b018qtp2.ma_dt, dmnkpk.ten_hieu AS ten_dt
FROM kveth.b018qtp2
LEFT JOIN kveth.dmdv
       ON b018qtp2.ma_dv2 = dmdv.ma_dv2 AND b018qtp2.nam = dmdv.nam AND b018qtp2.ma_dv = dmdv.ma_hieu
LEFT JOIN kveth.dmnkpk
       ON b018qtp2.ma_dv2 = dmnkpk.ma_dv2 AND b018qtp2.nam = dmnkpk.nam AND b018qtp2.ma_dt = dmnkpk.ma_hieu
WHERE b018qtp2.ma_dv2 = :pma_dv2 AND b018qtp2.nam = :pnam AND b018qtp2.ma_bc = :pma_bc
GROUP BY 1, 2, 3, 4, 5
ORDER BY b018qtp2.qui, b018qtp2.ma_dv COLLATE "C", b018qtp2.ma_dt COLLATE "C"

-- @table kveth.b0qtp1
-- @table kveth.b014qtp1
-- @table kveth.b018qtp1
-- @table kveth.b013qtp1
-- @table kveth.b01qt
-- @table kveth.b0qtp2
-- @table kveth.b014qtp2
-- @table kveth.b018qtp2
-- @table kveth.b06bh
-- @table kveth.b061bh2
-- @table kveth.b071qt
-- @table kveth.b072qt
-- @table kveth.f0101qt
