-- B05/BCTC, Báo cáo những thay đổi về tài sản thuần: the five lines of the official form (codes 01 to 04).
INSERT INTO kveth.dmmaubctc (ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc, khongin) VALUES
    ('B05TC', '0100', 'A', 'Số dư đầu năm', '01', 'C', NULL, false),
    ('B05TC', '0110', '-', 'Điều chỉnh số dư đầu năm', '01a', 'C', NULL, false),
    ('B05TC', '0200', 'B', 'Tăng trong năm', '02', 'C', NULL, false),
    ('B05TC', '0300', 'C', 'Giảm trong năm', '03', 'C', NULL, false),
    ('B05TC', '0400', 'D', 'Số dư cuối năm (04 = 01 + 01a + 02 - 03)', '04', 'K', '+01;+01a;+02;-03;', false);
