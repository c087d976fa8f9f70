-- Where the consolidated lines take a unit's figures from: an intermediate unit that sent its consolidated
-- statement (B0xTCTH) counts with that one only, every other unit with its own statement (B0xTC).
INSERT INTO kveth.dmnguonth (ma_bc_th, ma_bc_nguon, uu_tien, khop) VALUES
    ('B03TCTH', 'B03TCTH', 1, 'ma_hieu'),
    ('B03TCTH', 'B03TC',   2, 'ma_hieu'),
    ('B04TCTH', 'B04TCTH', 1, 'ma_ct'),
    ('B04TCTH', 'B04TC',   2, 'ma_ct'),
    ('S02BTH',  'B01TCTH', 1, 'ma_hieu'),
    ('S02BTH',  'B01TC',   2, 'ma_hieu'),
    ('B01TCTH', 'B01TCTH', 1, 'ma_hieu'),
    ('B01TCTH', 'B01TC',   2, 'ma_hieu'),
    ('B02TCTH', 'B02TCTH', 1, 'ma_hieu'),
    ('B02TCTH', 'B02TC',   2, 'ma_hieu');
