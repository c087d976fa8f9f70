-- B03b/BCTC, Báo cáo lưu chuyển tiền tệ theo phương pháp gián tiếp: part of the official form.
INSERT INTO kveth.dmmaubctc (ma_bc, ma_ct, stt, ten_hieu, ma_hieu, chitiet, congthuc, khongin) VALUES
    ('B03BTC', '0100', 'I',  'LƯU CHUYỂN TIỀN TỪ HOẠT ĐỘNG CHÍNH', NULL, 'K', NULL, false),
    ('B03BTC', '0101', '1',  'Thặng dư/thâm hụt trong năm', '601', 'C', NULL, false),
    ('B03BTC', '0102', '2',  'Điều chỉnh cho các khoản', '602', 'K', '+603;+604;', false),
    ('B03BTC', '0103', '-',  'Khấu hao TSCĐ trong năm', '603', 'C', NULL, false),
    ('B03BTC', '0104', '-',  'Lãi/lỗ từ hoạt động đầu tư', '604', 'C', NULL, false),
    ('B03BTC', '0105', '3',  'Tăng/giảm hàng tồn kho', '605', 'C', NULL, false),
    ('B03BTC', '0106', '4',  'Tăng/giảm các khoản phải thu', '606', 'C', NULL, false),
    ('B03BTC', '0107', '5',  'Tăng/giảm các khoản phải trả', '607', 'C', NULL, false),
    ('B03BTC', '0110', NULL, 'Lưu chuyển tiền thuần từ hoạt động chính', '610', 'K',
     '+601;+602;+605;+606;+607;', false);
