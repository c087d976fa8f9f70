-- The part-I templates of the B01.x settlement reports (B01.1, B01.1a, B01.3, B01.4, B01.4a, B01.5, B01.5a,
-- B01.8, B01.8a, B01.9, B01.9a). Only the line that the part-I/part-II comparison and the approval notices
-- read is known here: the funds used and put up for settlement, code 09 (05 in B01.4 and B01.9). The other
-- lines of the official forms, and the cumulative-transfer lines of B01.1a, are not seeded (README).
INSERT INTO kveth.dmmaubc_d (ma_bc, ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet, congthuc)
SELECT f.ma_bc, f.ma_hieu, NULL, 'Kinh phí đã sử dụng đề nghị quyết toán', f.ma_hieu, '1', 'C', NULL
  FROM (VALUES ('B011QT', '09'), ('B011AQT', '09'), ('B013QT', '09'), ('B015QT', '09'), ('B015AQT', '09'),
               ('B018QT', '09'), ('B018AQT', '09'), ('B014QT', '05'), ('B0141QT', '05'), ('B019QT', '05'),
               ('B0191QT', '05')) AS f(ma_bc, ma_hieu);
