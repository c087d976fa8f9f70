-- The settlement reports keyed in per subordinate unit beside the B01.x ones: B01/BCQT, F01-01/BCQT, the
-- B06/BHXH family, B06.1/BHXH part II and B07/BCQT parts I and II.

-- @name B01qtStored: stored B01/BCQT rows of a unit of one quarter (only that quarter: the save matches lines and classifications within it)
-- @menu dxBarButton46Click
SELECT *
FROM kveth.b01qt
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND qui = :pqui AND ma_dv = :pma_dv
ORDER BY ma_ct COLLATE "C", loai_khoan COLLATE "C"

-- @name B01qtDelete: deletes a unit's B01/BCQT of one period
-- @menu dxBarButton46Click
SELECT kveth.pdelb01qt(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name B01qtList: stored B01/BCQT reports: quarter, unit and unit name
-- @menu dxBarButton46Click
SELECT b01qt.qui, b01qt.ma_dv, dmdv.ten_hieu AS ten_dv
FROM kveth.b01qt
LEFT JOIN kveth.dmdv ON b01qt.ma_dv2 = dmdv.ma_dv2 AND b01qt.nam = dmdv.nam AND b01qt.ma_dv = dmdv.ma_hieu
WHERE b01qt.ma_dv2 = :pma_dv2 AND b01qt.nam = :pnam
GROUP BY 1, 2, 3
ORDER BY b01qt.qui, b01qt.ma_dv COLLATE "C"

-- @name F0101qtLines: a unit's F01-01 rows of the kinds of funding named in pma_bc (each code followed by ","), every quarter, with the kind's caption
-- @menu dxBarButton47Click
SELECT f0101qt.*,
       CASE WHEN loai_kp = '01' THEN 'I. Kinh phí thường xuyên/tự chủ'
            ELSE 'II. Kinh phí không thường xuyên/không tự chủ' END AS ten_bc
FROM kveth.f0101qt
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND ma_dv = :pma_dv AND position(loai_kp || ',' IN :pma_bc) > 0
ORDER BY loai_kp COLLATE "C", khoan COLLATE "C", muc COLLATE "C", tieu_muc COLLATE "C" NULLS FIRST,
         tiet COLLATE "C"

-- @name F0101qtInsertItems: makes the F01-01 rows of every kind named in pma_bc, ticked classification (plk, ";"-separated) and ticked item (pmuc), in one statement
-- @menu dxBarButton47Click
SELECT count(kveth.pinsertf0101qt(:pma_dv2, :pnam, :pqui, :pma_dv, k.code, substr(lk.code, 1, 3),
                                  substr(lk.code, 4, 3), muc.code)) AS sl
FROM unnest(ARRAY['01', '02']) WITH ORDINALITY AS k(code, o)
CROSS JOIN unnest(string_to_array(:plk, ';')) WITH ORDINALITY AS lk(code, n)
CROSS JOIN unnest(string_to_array(:pmuc, ';')) WITH ORDINALITY AS muc(code, m)
WHERE position(k.code || ',' IN :pma_bc) > 0

-- @name F0101qtDelete: deletes a unit's F01-01 of one period, both kinds of funding
-- @menu dxBarButton47Click
SELECT kveth.pdelf0101qt(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name F0101qtList: stored F01-01 reports: quarter, unit and unit name
-- @menu dxBarButton47Click
SELECT f0101qt.qui, f0101qt.ma_dv, dmdv.ten_hieu AS ten_dv
FROM kveth.f0101qt
LEFT JOIN kveth.dmdv ON f0101qt.ma_dv2 = dmdv.ma_dv2 AND f0101qt.nam = dmdv.nam AND f0101qt.ma_dv = dmdv.ma_hieu
WHERE f0101qt.ma_dv2 = :pma_dv2 AND f0101qt.nam = :pnam
GROUP BY 1, 2, 3
ORDER BY f0101qt.qui, f0101qt.ma_dv COLLATE "C"

-- @name F0101qtKinds: the kinds of funding stored in a unit's F01-01 of one quarter
-- @menu dxBarButton47Click
SELECT f0101qt.loai_kp
FROM kveth.f0101qt
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND qui = :pqui AND ma_dv = :pma_dv
GROUP BY 1
ORDER BY f0101qt.loai_kp COLLATE "C"

-- @name B06bhLines: a unit's lines of one B06 report (B06H1, B06H2, B061BH, B062BH) of one period
-- @menu dxBarButton73Click,dxBarButton74Click,dxBarButton75Click,dxBarButton77Click
SELECT *
FROM kveth.b06bh
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND qui = :pqui AND ma_dv = :pma_dv AND ma_bc = :pma_bc
ORDER BY ma_ct COLLATE "C"

-- @name B06bhCreate: makes the missing template lines of a unit's B06 report of one period
-- @menu dxBarButton73Click,dxBarButton74Click,dxBarButton75Click,dxBarButton77Click
SELECT kveth.pinsertb06bh(:pma_dv2, :pnam, :pqui, :pma_dv, :pma_bc) AS sl

-- @name B06bhDelete: deletes a unit's B06 report of one period
-- @menu dxBarButton73Click,dxBarButton74Click,dxBarButton75Click,dxBarButton77Click
SELECT kveth.pdelb06bh(:pma_dv2, :pnam, :pqui, :pma_dv, :pma_bc) AS sl

-- @name B06bhList: stored B06 reports of one report code: quarter, unit and unit name
-- @menu dxBarButton73Click,dxBarButton74Click,dxBarButton75Click,dxBarButton77Click
SELECT b06bh.qui, b06bh.ma_dv, dmdv.ten_hieu AS ten_dv
FROM kveth.b06bh
LEFT JOIN kveth.dmdv ON b06bh.ma_dv2 = dmdv.ma_dv2 AND b06bh.nam = dmdv.nam AND b06bh.ma_dv = dmdv.ma_hieu
WHERE b06bh.ma_dv2 = :pma_dv2 AND b06bh.nam = :pnam AND b06bh.ma_bc = :pma_bc
GROUP BY 1, 2, 3
ORDER BY b06bh.qui, b06bh.ma_dv COLLATE "C"

-- @name B06bhSums: cumulative amounts of B06/BHXH part I: per receiving line (ma_lk), the year's sums of the line its ma_nam names and, for a line named in ma_truoc, that line's sums of the previous quarter
-- @menu dxBarButton73Click
-- At quarter 0 a line counts the year once: the year's own figure where the unit stored one, otherwise its
-- quarters.
WITH f11 AS (SELECT b.ma_ct, b.ma_bc, b.qui, b.so_ps, b.so_ps_dv,
                    bool_or(b.qui = 0 AND num_nonnulls(b.so_ps, b.so_ps_dv) > 0)
                        OVER (PARTITION BY b.ma_ct) AS year_stored
             FROM kveth.b06bh b
             WHERE b.ma_dv2 = :pma_dv2 AND b.nam = :pnam AND b.ma_dv = :pma_dv AND b.ma_bc = :pma_bc),
     sl AS (SELECT f11.ma_ct, mf15.ma_ct AS ma_lk, SUM(f11.so_ps) AS tien, SUM(f11.so_ps_dv) AS tien_dv
            FROM f11, kveth.dmmaubc_d mf15
            WHERE CASE WHEN CAST(:pqui AS integer) = 0 THEN (f11.qui = 0) = f11.year_stored
                       ELSE f11.qui BETWEEN 1 AND CAST(:pqui AS integer) END
              AND mf15.ma_bc = f11.ma_bc AND f11.ma_ct = mf15.ma_nam AND mf15.ma_ps IS NOT NULL
            GROUP BY 2, 1
            UNION ALL
            SELECT f11.ma_ct, mf15.ma_truoc AS ma_lk, SUM(f11.so_ps) AS tien, SUM(f11.so_ps_dv) AS tien_dv
            FROM f11, kveth.dmmaubc_d mf15
            WHERE f11.qui = CAST(:pqui AS integer) - 1 AND CAST(:pqui AS integer) > 1
              AND mf15.ma_bc = f11.ma_bc AND f11.ma_ct = mf15.ma_nam AND mf15.ma_truoc IS NOT NULL
            GROUP BY 2, 1)
SELECT *
FROM sl
ORDER BY ma_lk COLLATE "C", ma_ct COLLATE "C"

-- @name B06bhYear: B06/BHXH part II of a unit: the fourth quarter's cumulative figures per line code, as the year's
-- @menu dxBarButton74Click
SELECT mf1.ma_hieu, mf1.congthuc, f1x.sn_lk AS sn_ps, f1x.so_lk AS so_ps, f1x.sn_lk, f1x.so_lk
FROM kveth.b06bh f1x, kveth.dmmaubc_d mf1
WHERE f1x.ma_dv2 = :pma_dv2 AND f1x.nam = :pnam AND f1x.qui = 4 AND f1x.ma_dv = :pma_dv
  AND mf1.ma_bc = f1x.ma_bc AND f1x.ma_bc = 'B06H2' AND f1x.ma_hieu = mf1.ma_hieu
ORDER BY mf1.ma_hieu COLLATE "C", 2, 3, 4

-- @name B06bhPriorSums: B06/BHXH part II of a unit: per line code, the period figures of the year's quarters before this one
-- @menu dxBarButton74Click
SELECT ma_hieu, SUM(so_ps) AS so_ps, SUM(sn_ps) AS sn_ps
FROM kveth.b06bh
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND qui < CAST(:pqui AS integer) AND qui <> 0 AND ma_dv = :pma_dv
  AND ma_bc = 'B06H2'
GROUP BY ma_hieu
ORDER BY ma_hieu COLLATE "C"

-- @name B061bh2Lines: a unit's B06.1/BHXH part-II rows of one period, each item's own row first, named from the expense items
-- @menu dxBarButton76Click
SELECT b.*, m.ten_hieu AS ten_ct
FROM kveth.b061bh2 b
LEFT JOIN kveth.dmmucchi m ON m.ma_dv2 = b.ma_dv2 AND m.nam = b.nam AND m.ma_hieu = coalesce(b.tieu_muc, b.muc)
WHERE b.ma_dv2 = :pma_dv2 AND b.nam = :pnam AND b.qui = :pqui AND b.ma_dv = :pma_dv
ORDER BY b.muc COLLATE "C", b.tieu_muc COLLATE "C" NULLS FIRST, b.tiet COLLATE "C"

-- @name B061bh2Create: makes the missing B06.1/BHXH part-II rows of an item (every ticked item when none)
-- @menu dxBarButton76Click
SELECT kveth.pinsertb061bh2(:pma_dv2, :pnam, :pqui, :pma_dv, :pma_bc, :pmuc) AS sl

-- @name B061bh2Delete: deletes a unit's B06.1/BHXH part II of one period
-- @menu dxBarButton76Click
SELECT kveth.pdelb061bh2(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name B061bh2List: stored B06.1/BHXH part II: quarter, unit and unit name
-- @menu dxBarButton76Click
SELECT b061bh2.qui, b061bh2.ma_dv, dmdv.ten_hieu AS ten_dv
FROM kveth.b061bh2
LEFT JOIN kveth.dmdv ON b061bh2.ma_dv2 = dmdv.ma_dv2 AND b061bh2.nam = dmdv.nam AND b061bh2.ma_dv = dmdv.ma_hieu
WHERE b061bh2.ma_dv2 = :pma_dv2 AND b061bh2.nam = :pnam
GROUP BY 1, 2, 3
ORDER BY b061bh2.qui, b061bh2.ma_dv COLLATE "C"

-- @name B071qtLines: a unit's B07/BCQT part-I rows of one period, each item's own row first
-- @menu dxBarButton78Click
SELECT *
FROM kveth.b071qt
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND qui = :pqui AND ma_dv = :pma_dv
ORDER BY khoan COLLATE "C", muc COLLATE "C", tieu_muc COLLATE "C" NULLS FIRST, tiet COLLATE "C"

-- @name B071qtCreate: makes the missing B07/BCQT part-I rows of a classification and a revenue item (every ticked item when none)
-- @menu dxBarButton78Click
SELECT kveth.pinsertb071qt(:pma_dv2, :pnam, :pqui, :pma_dv, :ploai, :pkhoan, :pmuc) AS sl

-- @name B071qtInsertItems: makes the B07/BCQT part-I rows of every pair of ticked classification (plk, ";"-separated) and revenue item (pmuc), in one statement
-- @menu dxBarButton78Click
SELECT count(kveth.pinsertb071qt(:pma_dv2, :pnam, :pqui, :pma_dv, substr(lk.code, 1, 3), substr(lk.code, 4, 3),
                                 muc.code)) AS sl
FROM unnest(string_to_array(:plk, ';')) WITH ORDINALITY AS lk(code, n)
CROSS JOIN unnest(string_to_array(:pmuc, ';')) WITH ORDINALITY AS muc(code, m)

-- @name B071qtDelete: deletes a unit's B07/BCQT part I of one period
-- @menu dxBarButton78Click
SELECT kveth.pdelb071qt(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name B071qtList: stored B07/BCQT part I: quarter, unit and unit name
-- @menu dxBarButton78Click
SELECT b071qt.qui, b071qt.ma_dv, dmdv.ten_hieu AS ten_dv
FROM kveth.b071qt
LEFT JOIN kveth.dmdv ON b071qt.ma_dv2 = dmdv.ma_dv2 AND b071qt.nam = dmdv.nam AND b071qt.ma_dv = dmdv.ma_hieu
WHERE b071qt.ma_dv2 = :pma_dv2 AND b071qt.nam = :pnam
GROUP BY 1, 2, 3
ORDER BY b071qt.qui, b071qt.ma_dv COLLATE "C"

-- @name B072qtLines: a unit's B07/BCQT part-II lines of one period, in line order
-- @menu dxBarButton79Click
SELECT *
FROM kveth.b072qt
WHERE ma_dv2 = :pma_dv2 AND nam = :pnam AND qui = :pqui AND ma_dv = :pma_dv
ORDER BY ma_muc COLLATE "C"

-- @name B072qtCreate: makes the missing B07/BCQT part-II lines of a unit's period from the template
-- @menu dxBarButton79Click
SELECT kveth.pinsertb072qt(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name B072qtDelete: deletes a unit's B07/BCQT part II of one period
-- @menu dxBarButton79Click
SELECT kveth.pdelb072qt(:pma_dv2, :pnam, :pqui, :pma_dv) AS sl

-- @name B072qtList: stored B07/BCQT part II: quarter, unit and unit name
-- @menu dxBarButton79Click
SELECT b072qt.qui, b072qt.ma_dv, dmdv.ten_hieu AS ten_dv
FROM kveth.b072qt
LEFT JOIN kveth.dmdv ON b072qt.ma_dv2 = dmdv.ma_dv2 AND b072qt.nam = dmdv.nam AND b072qt.ma_dv = dmdv.ma_hieu
WHERE b072qt.ma_dv2 = :pma_dv2 AND b072qt.nam = :pnam
GROUP BY 1, 2, 3
ORDER BY b072qt.qui, b072qt.ma_dv COLLATE "C"
