-- The Asuan line 104 reaches its PLC (talvo-plc-sim in the demo) through the
-- tag client library: the station's tag server is "host:port/unit" of the
-- PLC, and the tag names are those of the library's tag map
-- (wtclient-tags.ini beside libwtclient.so).
update talvo_pcp.parametro_balanca
   set plc_comunicacao = 'MODBUS TCP', plc_tag_server = '127.0.0.1:15020/1'
 where estacao = 'ESTACAO-DEMO';
