// One scenario of the official MCP conformance suite against mcp-test-server:
// node conformance.mjs <mcp-test-server> <scenario> <results folder>.
// Exits with the suite's own status; there is no expected-failures file.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';
import { startTestServer } from './test_server.mjs';

const [program, scenario, results] = process.argv.slice(2);
const suite = join(dirname(fileURLToPath(import.meta.url)), 'node_modules', '@modelcontextprotocol', 'conformance',
                   'dist', 'index.js');
const server = await startTestServer(program);
const run = spawn(process.execPath, [suite, 'server', '--url', server.url, '--scenario', scenario, '--output-dir',
                                     results], { stdio: 'inherit' });
const [code, signal] = await once(run, 'exit');
await server.stop();
process.exit(code ?? (signal ? 1 : 0));
