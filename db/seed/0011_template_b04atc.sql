-- B04a/BCTC, thuyết minh tài sản kết cấu hạ tầng: part of the official form (the seven-digit line codes).
INSERT INTO kveth.dmmaubctc (ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc, khongin) VALUES
    ('B04ATC', '3101005', 'I',  'Nguyên giá', NULL, 'K', NULL, false),
    ('B04ATC', '3101010', '1',  'Số dư đầu năm', '01', 'C', NULL, false),
    ('B04ATC', '3101015', '2',  'Tăng trong năm', '02', 'C', NULL, false),
    ('B04ATC', '3101020', '3',  'Giảm trong năm', '03', 'C', NULL, false),
    ('B04ATC', '3101025', '4',  'Số dư cuối năm', '04', 'K', '+01;+02;-03;', false),
    ('B04ATC', '3101030', 'II', 'Giá trị hao mòn lũy kế', NULL, 'K', NULL, false),
    ('B04ATC', '3101035', '1',  'Số dư đầu năm', '05', 'C', NULL, false),
    ('B04ATC', '3101040', '2',  'Tăng trong năm', '06', 'C', NULL, false),
    ('B04ATC', '3101045', '3',  'Giảm trong năm', '07', 'C', NULL, false),
    ('B04ATC', '3101050', '4',  'Số dư cuối năm', '08', 'K', '+05;+06;-07;', false);
