namespace traxel {}
