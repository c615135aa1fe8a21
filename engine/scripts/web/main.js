// The web adapter's entry module: requires the adapter's modules in their start-up order.
// Empty until the adapter's modules land; the player runs the assembled script in modes 0 and 2.
