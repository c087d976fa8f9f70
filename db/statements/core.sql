-- @ sequence value
SELECT nextval('g_id') as id
