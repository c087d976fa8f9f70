-- Funding sources of the demo unit for the year the database is made in, so that the funding-source groups
-- have something to offer; a new working year copies them.
INSERT INTO kveth.dmnkp (ma_dv2, nam, ma_hieu, ten_hieu, chitiet)
SELECT d.ma_dv2, extract(year FROM current_date)::integer, s.ma_hieu, s.ten_hieu, s.chitiet
  FROM public.dmdv d
 CROSS JOIN (VALUES
    ('10', 'Nguồn ngân sách nhà nước', 'K'),
    ('11', 'Kinh phí giao tự chủ', 'C'),
    ('12', 'Kinh phí không giao tự chủ', 'C'),
    ('13', 'Kinh phí cấp bằng lệnh chi tiền', 'C'),
    ('20', 'Nguồn viện trợ, tài trợ', 'C'),
    ('30', 'Nguồn phí, lệ phí được để lại', 'C'),
    ('31', 'Nguồn phí, lệ phí không phải ghi thu, ghi chi', 'C'),
    ('40', 'Nguồn khác', 'C')) AS s(ma_hieu, ten_hieu, chitiet)
 WHERE d.ma_dv2 = 'DEMO'
ON CONFLICT DO NOTHING;
