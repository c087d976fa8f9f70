-- S02/BTH, bảng tổng hợp các chỉ tiêu báo cáo tài chính: one row per line of B01/BCTC, under the same ma_ct
-- and keyed by the B01 ma_hieu it stands for. The sum of a detail line may be keyed in by hand (editcong);
-- totals and headings follow their formulas.
INSERT INTO kveth.dmmaubctc (ma_bc, ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet, congthuc, khongin, editcong)
SELECT 'S02BTH', m.ma_ct, m.stt, m.ten_hieu, m.ma_hieu, m.kieuin, m.chitiet, m.congthuc, m.khongin,
       CASE WHEN m.chitiet = 'C' THEN 'C' END
  FROM kveth.dmmaubctc m
 WHERE m.ma_bc = 'B01TC';
