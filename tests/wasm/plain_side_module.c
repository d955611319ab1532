/* A side module that is no gauge module: it exports no records. */
__attribute__((visibility("default"))) int plain_value = 1;
