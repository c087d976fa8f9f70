-- C08, thuyết minh tài sản: part of the form. The editor keys only the lines after 430; the earlier ones
-- come from other reports.
INSERT INTO kveth.dmmaubctc (ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc, khongin) VALUES
    ('C08', '400', 'I',  'Tài sản', '400', 'K', '+401;+402;+403;', false),
    ('C08', '401', '1',  'Tài sản cố định hữu hình', '401', 'C', NULL, false),
    ('C08', '402', '2',  'Tài sản cố định vô hình', '402', 'C', NULL, false),
    ('C08', '403', '3',  'Tài sản khác', '403', 'C', NULL, false),
    ('C08', '410', 'II', 'Phân bổ giá trị', '410', 'C', NULL, false),
    ('C08', '431', '1',  'Tài sản cố định đầu tư từ nguồn ngân sách', '431', 'C', NULL, false),
    ('C08', '432', '2',  'Tài sản cố định đầu tư từ nguồn viện trợ, vay nợ', '432', 'C', NULL, false),
    ('C08', '433', '3',  'Tài sản cố định đầu tư từ nguồn khác', '433', 'C', NULL, false),
    ('C08', '434', NULL, 'Cộng (434 = 431 + 432 + 433)', '434', 'K', '+431;+432;+433;', false);
