-- The B01.4 and B01.8 settlement parts print through the layouts of the parts they copy: part II through the
-- B01.x one, part I of B01.8 through B01.4's (the form prints the catalogue's form number). A row whose
-- layout an office changed keeps it.
UPDATE kveth.baocao SET reporttmp = 'b0qtp2.xml' WHERE lower(reporttmp) IN ('b014qtp2.xml', 'b018qtp2.xml');
UPDATE kveth.baocao SET reporttmp = 'b014qtp1.xml' WHERE lower(reporttmp) = 'b018qtp1.xml';
UPDATE kveth.baocao SET reporttmp2 = 'b014qtp12.xml' WHERE lower(reporttmp2) = 'b018qtp12.xml';
