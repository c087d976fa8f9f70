-- B01/BCTC-TH to B04/BCTC-TH: the consolidated forms that intermediate units send up (rows of b0tc) and that
-- the consolidating unit keeps itself (B03TCTH, B04TCTH, rows of b0tcth). B01 to B03 carry the lines of the
-- unit forms under the same codes, so a unit's B0xTC and B0xTCTH add line by line.
INSERT INTO kveth.dmmaubctc (ma_bc, ma_ct, stt, ten_hieu, ma_hieu, kieuin, chitiet, congthuc, khongin, cot_tc,
                             ma_hieux, ma_ct0, thuyet_minh)
SELECT m.ma_bc || 'TH', m.ma_ct, m.stt, m.ten_hieu, m.ma_hieu, m.kieuin, m.chitiet, m.congthuc, m.khongin,
       m.cot_tc, m.ma_hieux, m.ma_ct0, m.thuyet_minh
  FROM kveth.dmmaubctc m
 WHERE m.ma_bc IN ('B01TC', 'B02TC', 'B03TC');

-- B04/BCTC-TH: the note sections (three-digit codes, no code of their own) and the note lines of B04/BCTC
-- under the same ma_ct. Per-customer detail has no place in the consolidated notes (cot_tc).
INSERT INTO kveth.dmmaubctc (ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc, khongin, cot_tc) VALUES
    ('B04TCTH', '301',      '1',   'Tiền', NULL, 'K', NULL, false, NULL),
    ('B04TCTH', '301000',   NULL,  'Tiền', '01', 'K', '+02;+03;+04;', false, NULL),
    ('B04TCTH', '301010',   NULL,  '- Tiền mặt', '02', 'C', NULL, false, NULL),
    ('B04TCTH', '301020',   NULL,  '- Tiền gửi ngân hàng, kho bạc', '03', 'C', NULL, false, NULL),
    ('B04TCTH', '301030',   NULL,  '- Tiền đang chuyển', '04', 'C', NULL, false, NULL),
    ('B04TCTH', '302',      '2',   'Đầu tư tài chính ngắn hạn', NULL, 'K', NULL, false, NULL),
    ('B04TCTH', '302005',   NULL,  'Đầu tư tài chính ngắn hạn', '10', 'K', '+11;+12;', false, NULL),
    ('B04TCTH', '302010',   NULL,  '- Tiền gửi có kỳ hạn', '11', 'C', NULL, false, NULL),
    ('B04TCTH', '302015',   NULL,  '- Đầu tư tài chính khác', '12', 'C', NULL, false, NULL),
    ('B04TCTH', '303',      '3',   'Phải thu khách hàng', NULL, 'K', NULL, false, NULL),
    ('B04TCTH', '303005',   NULL,  'Phải thu khách hàng', '20', 'C', NULL, false, NULL),
    ('B04TCTH', '303010',   NULL,  '- Phải thu khách hàng (chi tiết)', '21', 'C', NULL, false, 'C'),
    ('B04TCTH', '304',      '4',   'Trả trước cho người bán', NULL, 'K', NULL, false, NULL),
    ('B04TCTH', '304005',   NULL,  'Trả trước cho người bán', '25', 'C', NULL, false, NULL),
    ('B04TCTH', '306',      '5',   'Các khoản phải thu khác', NULL, 'K', NULL, false, NULL),
    ('B04TCTH', '306005',   NULL,  'Các khoản phải thu khác', '30', 'C', NULL, false, NULL),
    ('B04TCTH', '308',      '6',   'Hàng tồn kho', NULL, 'K', NULL, false, NULL),
    ('B04TCTH', '3081005',  NULL,  'Hàng tồn kho', '40', 'K', '+41;+42;', false, NULL),
    ('B04TCTH', '3081010',  NULL,  '- Nguyên liệu, vật liệu', '41', 'C', NULL, false, NULL),
    ('B04TCTH', '3081015',  NULL,  '- Công cụ, dụng cụ', '42', 'C', NULL, false, NULL),
    ('B04TCTH', '309',      '7',   'Tài sản cố định', NULL, 'K', NULL, false, NULL),
    ('B04TCTH', '30911005', NULL,  'Tài sản cố định hữu hình - Nguyên giá đầu năm', '104a', 'C', NULL, false, NULL),
    ('B04TCTH', '30911010', NULL,  '- Tăng trong năm', '105a', 'C', NULL, false, NULL),
    ('B04TCTH', '30911015', NULL,  '- Giảm trong năm', '106a', 'C', NULL, false, NULL),
    ('B04TCTH', '30911020', NULL,  '- Nguyên giá cuối năm', '107a', 'K', '+104a;+105a;-106a;', false, NULL),
    ('B04TCTH', '30921005', NULL,  'Tài sản cố định vô hình - Nguyên giá đầu năm', '104b', 'C', NULL, false, NULL),
    ('B04TCTH', '30921010', NULL,  '- Nguyên giá cuối năm', '107b', 'K', '+104b;', false, NULL),
    ('B04TCTH', '310',      '8',   'Tài sản kết cấu hạ tầng', NULL, 'K', NULL, false, NULL),
    ('B04TCTH', '3101005',  NULL,  'Tài sản kết cấu hạ tầng - Nguyên giá đầu năm', '110', 'C', NULL, false, NULL),
    ('B04TCTH', '3101010',  NULL,  '- Nguyên giá cuối năm', '111', 'K', '+110;', false, NULL),
    ('B04TCTH', '313',      '9',   'Phải trả nhà cung cấp', NULL, 'K', NULL, false, NULL),
    ('B04TCTH', '313005',   NULL,  'Phải trả nhà cung cấp', '145', 'C', NULL, false, NULL);
