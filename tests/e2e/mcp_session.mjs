// An agent's session with the editor through the official MCP TypeScript SDK
// client: node mcp_session.mjs <url>. Prints the server's identity as one JSON
// line once connected; on the line "end" from stdin it ends the session and
// prints "ended"; it exits when stdin closes.
import { createInterface } from 'node:readline';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';

const client = new Client({ name: 'kestrine-e2e', version: '1.0.0' });
const transport = new StreamableHTTPClientTransport(new URL(process.argv[2]));
await client.connect(transport);
console.log(JSON.stringify({
  serverInfo: client.getServerVersion(),
  capabilities: client.getServerCapabilities(),
  instructions: client.getInstructions(),
}));
for await (const line of createInterface({ input: process.stdin })) {
  if (line === 'end') {
    await transport.terminateSession();
    console.log('ended');
  }
}
process.exit(0);
